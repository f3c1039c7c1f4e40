/*
 * Builds, splits, compares and normalizes dotted version texts. PartesVersao is the single parser.
 * ComparaVersoes gives nothing and FormataVersao gives the text back unchanged whenever it refuses
 * the input.
 */
#include "base/versao.h"

#include "util/texto.h"

#include <QStringList>

namespace brenvo {

QString VersaoDeNumeros(int maior, int menor, int revisao, int build) {
    QStringList partes;
    for (int n : {maior, menor, revisao, build})
        partes << QString::number(n);
    return partes.join(QLatin1Char('.'));
}

QString VersaoAtual() {
    return VersaoDeNumeros(BRENVO_VERSAO_MAIOR, BRENVO_VERSAO_MENOR, BRENVO_VERSAO_REVISAO,
                           BRENVO_VERSAO_BUILD);
}

std::optional<QList<qint64>> PartesVersao(const QString& versao) {
    const QString texto = versao.trimmed();
    if (texto.isEmpty()) return std::nullopt;
    QList<qint64> partes;
    for (const QString& parte : texto.split(QLatin1Char('.'))) {
        // Digits only (no sign, no blank), at most what a 64-bit number holds.
        if (!SoDigitos(parte) || parte.size() > 18) return std::nullopt;
        partes << parte.toLongLong();
    }
    return partes;
}

std::optional<int> ComparaVersoes(const QString& a, const QString& b) {
    const auto pa = PartesVersao(a);
    const auto pb = PartesVersao(b);
    if (!pa || !pb) return std::nullopt;
    for (qsizetype i = 0; i < qMax(pa->size(), pb->size()); ++i) {
        const qint64 x = pa->value(i, 0);
        const qint64 y = pb->value(i, 0);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString FormataVersao(const QString& versao) {
    const auto partes = PartesVersao(versao);
    if (!partes) return versao;
    QStringList textos;
    for (qint64 n : *partes)
        textos << QString::number(n);
    return textos.join(QLatin1Char('.'));
}

} // namespace brenvo
