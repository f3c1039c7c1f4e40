#include "util/md5.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace brenvo;

namespace {

QByteArray Hex(const std::array<std::uint8_t, 16>& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), 16).toHex();
}

} // namespace

// Every length up to a few blocks, the padding's one-block and two-block cases and their edges
// (55, 56, 63, 64 bytes) among them, against Qt's digest; and the published values.
TEST(Md5, IgualAoDoQt) {
    EXPECT_EQ(Hex(Md5("", 0)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Md5("abc", 3)), "900150983cd24fb0d6963f7d28e17f72");
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    for (qsizetype n = 0; n <= bytes.size(); ++n) {
        const QByteArray parte = bytes.left(n);
        EXPECT_EQ(Hex(Md5(parte.constData(), static_cast<std::size_t>(n))),
                  QCryptographicHash::hash(parte, QCryptographicHash::Md5).toHex())
            << n;
    }
}
