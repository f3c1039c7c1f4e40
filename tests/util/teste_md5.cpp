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

// Many texts at once, short and long mixed, in batches that leave a remainder: each digest as alone.
TEST(Md5, VariosDeUmaVez) {
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    std::vector<std::string_view> textos;
    for (int n : {0, 55, 3, 56, 48, 120, 54, 1, 64, 55, 30, 63, 200, 17})
        textos.emplace_back(bytes.constData() + n % 7, static_cast<std::size_t>(n));
    for (std::size_t quantos = 0; quantos <= textos.size(); ++quantos) {
        std::vector<DigestoMd5> d(quantos);
        Md5Varios(textos.data(), quantos, d.data());
        for (std::size_t i = 0; i < quantos; ++i)
            EXPECT_EQ(d[i], Md5(textos[i].data(), textos[i].size())) << quantos << " " << i;
    }
}
