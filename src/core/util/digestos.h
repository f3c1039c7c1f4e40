#pragma once
// Hexadecimal digests: the SHA-1 that seals a media, the MD5 of files and of short texts that tells
// whether something changed between runs. Files are read in pieces, never whole.

#include "util/erro.h"

#include <QByteArray>
#include <QString>

namespace brenvo {

// A file that could not be read for its digest; the text names it and says why.
class ErroDigesto : public Erro {
public:
    using Erro::Erro;
    const QString& motivo() const { return texto(); }
};

// The bytes as upper-case hexadecimal digits, two per byte, in order.
QString HexMaiusculo(const QByteArray& bytes);

// MD5 of the file's bytes: 32 upper-case hexadecimal digits. Throws ErroDigesto.
QString GeraMD5Arquivo(const QString& fileName);
// MD5 of the text as 7-bit ASCII, each character outside ASCII counted as "?": 32 upper-case digits.
QString GeraMD5Texto(const QString& texto);
// SHA-1 of the file's bytes: 40 upper-case hexadecimal digits. Throws ErroDigesto.
QString GeraSHA1Arquivo(const QString& fileName);

} // namespace brenvo
