#pragma once
// Hexadecimal digests: the SHA-1 that seals a media, the MD5 of files and of short texts that tells
// whether something changed between runs. Files are read in pieces, never whole.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace brenvo {

// A file that could not be read for its digest; the text names it and says why.
class ErroDigesto : public std::runtime_error {
public:
    explicit ErroDigesto(const QString& motivo) : std::runtime_error(motivo.toStdString()), motivo_(motivo) {}
    const QString& motivo() const { return motivo_; }

private:
    QString motivo_;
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
