#pragma once
// The value forms of the media's data part, by field kind: text as stored, decimals "0.00###",
// integers "0###", dates "dd/mm/yyyy", date-times "dd/mm/yyyy hh:mm:ss" (Brazilian separators).
// The writer formats several values per receipt, so decimals and dates also have forms that append
// their ASCII bytes straight to a buffer.

#include "data/tabela.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <string>

namespace brenvo {

// A value in the data part's form. A null value takes its kind's empty value (an empty text, 0000,
// 0,00, 30/12/1899, 30/12/1899 00:00:00).
QString FormataValorMidia(TipoCampo tipo, const QVariant& valor);
// "dd/mm/yyyy".
QString FormataDataMidia(const QDate& data);

// The same forms appended to a buffer, byte for byte what FormataNumero(valor, "0.00###") and
// FormataDataMidia give.
void AnexaDecimalMidia(std::string& saida, double valor);
void AnexaDataMidia(std::string& saida, const QDate& data);

} // namespace brenvo
