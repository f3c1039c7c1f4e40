#pragma once
// The digest of a text, used to notice that a selection or a text changed between runs.

#include <QString>

namespace brenvo {

// MD5 of the text taken as 7-bit ASCII (any other character counts as "?"), as 32 upper-case
// hexadecimal digits.
QString GeraMD5Texto(const QString& texto);

} // namespace brenvo
