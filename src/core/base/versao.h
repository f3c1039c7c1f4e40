#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brenvo {

// The version text: the four file-version numbers, each written whole, joined by "." (1.2.1.10 ->
// "1.2.1.10").
QString VersaoAtual();
QString VersaoDeNumeros(int maior, int menor, int revisao, int build);

// The parts of a dotted version text as numbers ("1.0.0.10" -> 1, 0, 0, 10; "01" reads as 1); nothing
// when the text is empty or a part is not a whole number.
std::optional<QList<qint64>> PartesVersao(const QString& versao);
// Compares two version texts part by part as numbers, a missing part counting as 0 ("1.0" = "1.0.0.0"):
// below 0, 0 or above 0 as a is older, the same or newer; nothing when either does not read.
std::optional<int> ComparaVersoes(const QString& a, const QString& b);
// The text with each part written as its whole number ("1.00.0.010" -> "1.0.0.10"); a text that does not
// read stays as it came.
QString FormataVersao(const QString& versao);

} // namespace brenvo
