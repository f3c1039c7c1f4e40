/*
 * Checks that file and text digests come out as uppercase hexadecimal. Text is hashed as ASCII,
 * with each character outside it counted as one "?". A missing file raises ErroDigesto.
 */
#include "ambiente_teste.h"

#include "util/digestos.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(Digestos, Md5ESha1EmHexadecimalMaiusculo) {
    AmbienteTeste a;
    a.Grava("abc.txt", "abc");
    EXPECT_EQ(GeraMD5Arquivo(a.Caminho("abc.txt")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(GeraSHA1Arquivo(a.Caminho("abc.txt")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(GeraMD5Texto("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Outside ASCII every character counts as one "?".
    EXPECT_EQ(GeraMD5Texto(QStringLiteral("ação 😀")), GeraMD5Texto("a??o ?"));
    EXPECT_EQ(GeraMD5Texto(QString()), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_THROW(GeraMD5Arquivo(a.Caminho("nao-existe")), ErroDigesto);
}
