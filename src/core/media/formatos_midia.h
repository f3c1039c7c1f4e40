#pragma once
// The value forms of the media's data part, by field kind: text as stored, decimals "0.00###",
// integers "0###", dates "dd/mm/yyyy", date-times "dd/mm/yyyy hh:mm:ss" (Brazilian separators).

#include "data/tabela.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace brenvo {

// A value in the data part's form. A null value takes its kind's empty value (an empty text, 0000,
// 0,00, 30/12/1899, 30/12/1899 00:00:00).
QString FormataValorMidia(TipoCampo tipo, const QVariant& valor);
// "dd/mm/yyyy", quickly: the writer formats one date per receipt.
QString FormataDataMidia(const QDate& data);

} // namespace brenvo
