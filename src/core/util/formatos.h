#pragma once
// Numbers and dates in fixed Brazilian conventions, whatever the machine's locale: decimal comma, "."
// for thousands, "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss". Display patterns follow the classic Delphi
// FormatFloat rules, including its rounding, so that screens, reports and files show what users know.

#include "util/erro_conversao.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace brenvo {

// ---- Display -------------------------------------------------------------------------------------

// A number through a display pattern, with Brazilian separators. Pattern characters: "0" digit shown
// always, "#" digit shown when significant, the first "." the decimal point, "," anywhere asks for
// thousands groups, "E+"/"E-" (with up to four "0") scientific notation, text in quotes and any other
// character literal (so "%" is shown as is, the value is not scaled), ";" separates the subpatterns for
// positive;negative;zero values. The value is first written with 15 significant digits and that
// decimal text is rounded half away from zero; a value that rounds to zero loses its minus sign.
// An empty pattern, NaN, infinities and magnitudes of 1E18 and above give FormataFloatGeral.
QString FormataNumero(double valor, const QString& padrao);

// A number in general form: 15 significant digits, no thousands, decimal comma, exponent only when the
// value has more than 15 integer digits or is below 0,0001 ("1E20", "1,5E-7").
QString FormataFloatGeral(double valor);

// The nearest whole number, halves to even (2,5 -> 2; 3,5 -> 4). Saturates outside 64 bits.
qint64 ArredondaParaPar(double valor);

// ---- Reading (false in *ok and 0 / invalid on failure; blanks around the text are allowed) ----------

// Optional sign and decimal digits, 32-bit range.
int LeInteiro(const QString& texto, bool* ok = nullptr);
// The same in 64-bit range.
qint64 LeInteiroLongo(const QString& texto, bool* ok = nullptr);
// A whole number, read strictly: leading blanks, an optional
// sign, then digits to the end (no trailing blanks). Empty when the text is no such number or does not
// fit in 64 bits.
std::optional<qint64> LeInteiroRuntime(QStringView texto);
// A decimal number with a decimal comma: "1234,50", "-,5", "1,5E3". Thousands separators are
// refused ("1.234,50" fails), so a value typed with a point as decimal mark never reads as thousands.
double LeDecimal(const QString& texto, bool* ok = nullptr);
// As LeDecimal, but a point may stand for the comma ("1.25" = 1,25; still one decimal mark at most):
// values typed into a table filter or lookup.
double LeDecimalPontoOuVirgula(const QString& texto, bool* ok = nullptr);
// As LeDecimal, but the integer part may also be grouped by "." in threes ("1.234.567,89",
// "1.500" = 1500). A badly grouped text ("1.5", "12.34,5") is refused.
double LeDecimalComMilhar(const QString& texto, bool* ok = nullptr);
// "dd/mm/yyyy" (day and month of one or two digits, year of four); invalid days (31/02) refused.
QDate LeData(const QString& texto, bool* ok = nullptr);
// "dd/mm/yyyy hh:mm:ss", "dd/mm/yyyy hh:mm" or a date alone (midnight).
QDateTime LeDataHora(const QString& texto, bool* ok = nullptr);

// The common shapes read straight from bytes, for the importers' millions of values. Each gives false
// for any other text, which the general readings above then decide: they accept all these do, with
// the same result.
// An optional minus, digits, optionally a comma and digits ("1234,5", "-12"); no blanks.
bool LeDecimalRapido(std::string_view s, double& v);
// "dd/mm/yyyy" exactly, a real day.
bool LeDataRapida(std::string_view s, QDate& d);

// The same readings, throwing ErroConversao with the users' known texts:
// "'x' não é um valor inteiro válido", "'x' não é um valor de ponto flutuante válido",
// "'x' não é uma data válida", "'x' não é uma data e hora válida".
int ConverteInteiro(const QString& texto);
double ConverteDecimal(const QString& texto);
double ConverteDecimalComMilhar(const QString& texto);
QDate ConverteData(const QString& texto);
QDateTime ConverteDataHora(const QString& texto);

// "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss"; an invalid date gives the empty text.
QString FormataData(const QDate& data);
QString FormataDataHora(const QDateTime& dataHora);

// ---- Delphi dates ----------------------------------------------------------------------------------

// 30/12/1899, day zero of the Delphi date (and of spreadsheets after February 1900).
QDate DataVazia();
// Days since 30/12/1899 with the time as the fraction. Before that day the whole part is negative and
// the time is still added as a positive fraction (-1,25 is 29/12/1899 06:00).
double ParaDataDelphi(const QDate& data);
double ParaDataDelphi(const QDateTime& dataHora);
// Back to a local date and time, to the millisecond. NaN and out-of-range values give an invalid one.
QDateTime DeDataDelphi(double valor);

// ---- Bytes (the importers' millions of values) --------------------------------------------------------

// The readings above on a text given as bytes (ASCII or UTF-8), the common shapes read straight: the
// same texts accepted, with the same values.
bool LeDecimalBytes(std::string_view s, double& v);
bool LeInteiroBytes(std::string_view s, int& v);
bool LeDataBytes(std::string_view s, QDate& d);

// FormataFloatGeral appended as bytes; whole numbers below 1E15 are written straight.
void AnexaFloatGeral(double valor, std::string& destino);
// FormataFloatGeral of a number written with a decimal point ("-12.50", as XML writes numbers), taken
// from the text itself when the value needs no rounding: at most 15 significant digits and no
// exponent to show. False (nothing appended) for any other text, which then goes through the number.
bool AnexaFloatGeralDeTexto(std::string_view texto, std::string& destino);
// FormataData appended as bytes ("dd/mm/yyyy"); nothing for an invalid date.
void AnexaData(const QDate& data, std::string& destino);
// "hh:mm:ss" appended as bytes.
void AnexaHora(const QTime& hora, std::string& destino);
// FormataDataHora appended as bytes ("dd/mm/yyyy hh:mm:ss"); nothing for an invalid one.
void AnexaDataHora(const QDateTime& dataHora, std::string& destino);

} // namespace brenvo
