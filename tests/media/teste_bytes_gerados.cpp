// The generated files of a month, byte for byte: the load copy, the text dump and the media XML of a
// fixed month must not change when the writers are reworked. The digests were taken from files known
// good; a deliberate change of any of these formats updates them.

#include "mes_teste.h"

#include "media/dump_tabelas.h"
#include "media/geracao_midia.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

QString Sha1(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

// Sixty producers with names, values and dates that exercise escaping, the code page and the decimal
// forms; two receipts without a plate's usual shape, one day with two receipts.
void MesFixo(MesTeste& m) {
    const QString nomes[] = {QStringLiteral("JOSÉ & FILHOS <SUL>"),
                             QStringLiteral("CONCEIÇÃO D'ÁVILA \"NENA\""), QStringLiteral("SÍTIO € ΩMEGA"),
                             QStringLiteral("ANA"), QStringLiteral("  MARIA  DA  PENHA ")};
    const QString placas[] = {QStringLiteral("ABC1234"), QStringLiteral("ABC1D23"),
                              QStringLiteral("xyz-9876")};
    for (int i = 0; i < 60; ++i) {
        const QString ie = QStringLiteral("00%1").arg(1234567890 + i * 7919, 11, 10, QLatin1Char('0'));
        m.Produtor(ie, QStringLiteral("%1").arg(12345678900LL + i * 101, 11, 10, QLatin1Char('0')),
                   nomes[i % 5] + QString::number(i));
        m.Nota(ie, QDate(2024, 2, 29), i % 7 == 0 ? QStringLiteral("A&<") : QStringLiteral("1"));
        for (int j = 0; j < 5; ++j) {
            const double litros = j == 0 ? 0.005 * i : j == 1 ? 1e6 / (i + 3) : 1000.0 + i * 37.25 + j;
            m.Recebimento(ie, QDate(2024, 2, 1 + ((j == 4 ? 3 : j) * 6 + i) % 29), litros,
                          placas[(i + j) % 3]);
        }
    }
}

} // namespace

TEST(BytesGerados, CopiaDeCargaTextoEMidiaDeUmMesFixo) {
    MesTeste m;
    m.s.relogio = [] { return QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)); };
    MesFixo(m);
    m.a.ui.respostas = {true};
    ASSERT_EQ(GeraMidia(m.s), DesfechoGeracao::Gerada) << m.s.slErros.join('\n').toStdString();
    GravarTabelasParaTxt(m.s, m.a.Caminho("carga.txt"));

    QFile carga(m.s.Parametros.TabelasCarga_xml), midia(m.s.Parametros.Arquivo_Xml);
    ASSERT_TRUE(carga.open(QIODevice::ReadOnly));
    ASSERT_TRUE(midia.open(QIODevice::ReadOnly));
    // The program's version and the digest over it are the media's only moving parts.
    QString xml = QString::fromLatin1(midia.readAll());
    xml.replace(QRegularExpression("<versaoDados>[^<]*</versaoDados>"), "<versaoDados/>");
    xml.replace(QRegularExpression("<verificador_integridade>[0-9A-F]{40}</verificador_integridade>"),
                "<verificador_integridade/>");
    EXPECT_EQ(Sha1(carga.readAll()), "843d861ab6aac80de90fdedb4bb9ada7cd5190a5");
    EXPECT_EQ(Sha1(m.a.Le("carga.txt")), "f5f2917634c97f46f9a36665100b8e6c10f6a390");
    EXPECT_EQ(Sha1(xml.toLatin1()), "b2cd8f8f58c008d3df7af6b7ef90388499732a59");
}
