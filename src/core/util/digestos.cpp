/*
 * Produces upper-case hexadecimal MD5 and SHA-1 digests of files, and an MD5 of a text reduced to
 * ASCII. Both file digests stream the file through DigestoArquivo, which throws ErroDigesto when
 * it cannot open the file or cannot read it to the end.
 */
#include "util/digestos.h"

#include <QCryptographicHash>
#include <QFile>

namespace brenvo {

namespace {

QString DigestoArquivo(const QString& fileName, QCryptographicHash::Algorithm algoritmo) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroDigesto(QStringLiteral("Não foi possível abrir %1: %2").arg(fileName, f.errorString()));
    QCryptographicHash h(algoritmo);
    // addData(QIODevice*) reads in pieces; a read error leaves it short, so look at the position.
    if (!h.addData(&f) || !f.atEnd())
        throw ErroDigesto(QStringLiteral("Erro ao ler %1: %2").arg(fileName, f.errorString()));
    return HexMaiusculo(h.result());
}

} // namespace

// toHex writes two lower-case digits per byte; toUpper then turns 0xAB into "AB".
QString HexMaiusculo(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString GeraMD5Arquivo(const QString& fileName) {
    return DigestoArquivo(fileName, QCryptographicHash::Md5);
}

// Every character outside ASCII becomes one "?", a surrogate pair included, so texts that differ
// only in such characters give the same digest.
QString GeraMD5Texto(const QString& texto) {
    QByteArray ascii;
    ascii.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x80) {
            ascii += char(c);
            continue;
        }
        ascii += '?';
        // A surrogate pair is one character.
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) ++i;
    }
    return HexMaiusculo(QCryptographicHash::hash(ascii, QCryptographicHash::Md5));
}

QString GeraSHA1Arquivo(const QString& fileName) {
    return DigestoArquivo(fileName, QCryptographicHash::Sha1);
}

} // namespace brenvo
