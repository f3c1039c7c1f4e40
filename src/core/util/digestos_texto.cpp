#include "util/digestos_texto.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

namespace brenvo {

QString GeraMD5Texto(const QString& texto) {
    QByteArray ascii;
    ascii.reserve(texto.size());
    // One "?" per character, also for those outside the basic plane.
    for (const uint c : texto.toUcs4())
        ascii.append(c < 0x80 ? static_cast<char>(c) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace brenvo
