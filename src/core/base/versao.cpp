#include "base/versao.h"

#include <QStringList>

namespace brenvo {

QString VersaoDeNumeros(int maior, int menor, int revisao, int build) {
    QStringList partes;
    for (int n : {maior, menor, revisao, build})
        partes << QString::number(n + 100).mid(2, 2);
    return partes.join(QLatin1Char('.'));
}

QString VersaoAtual() {
    return VersaoDeNumeros(BRENVO_VERSAO_MAIOR, BRENVO_VERSAO_MENOR, BRENVO_VERSAO_REVISAO,
                           BRENVO_VERSAO_BUILD);
}

} // namespace brenvo
