#pragma once
// Valid identifiers the import and dump tests build their months from: the declarant of the example
// workspace and a few producers.

#include "gerador_mes.h"

#include <QByteArray>
#include <QString>

namespace brenvo::teste {

inline const QString kCnpj = QStringLiteral("11222333000181");
inline const QString kIeDecl = QStringLiteral("0000000000183");
inline const QString kEmail = QStringLiteral("leite@exemplo.com.br");

inline const QString kIeA = gerador::CompletaIeZQ(QStringLiteral("06230790400")); // starts with a zero
inline const QString kIeB = gerador::CompletaIeZQ(QStringLiteral("12345678901"));
inline const QString kIeC = gerador::CompletaIeZQ(QStringLiteral("55555555555"));
inline const QString kCpfA = gerador::CompletaCpf(QStringLiteral("123456789"));
inline const QString kCpfB = gerador::CompletaCpf(QStringLiteral("987654321"));
inline const QString kChave =
    gerador::CompletaChaveNFe(QStringLiteral("3122011122233300018155001000001000123456789"));

// "Declarantes.txt" with one declarant, LATICINIO SERRA of IE 0623079040081, for the window tests.
inline const QByteArray kUmDeclarante =
    "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
    "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n";

} // namespace brenvo::teste
