/*
 * Tests the version text helpers. VersaoDeNumeros writes each part as a whole number.
 * ComparaVersoes compares part by part as integers, giving -1, 0, 1, or nullopt for text it cannot
 * read. FormataVersao drops leading zeros and leaves text that is not a version unchanged.
 */
#include "base/versao.h"

#include <gtest/gtest.h>

using namespace brenvo;

TEST(Versao, CadaParteEscritaPorInteiro) {
    EXPECT_EQ(VersaoDeNumeros(1, 2, 1, 9), "1.2.1.9");
    // One character per part would read 15 as "5" and 10 as "0".
    EXPECT_EQ(VersaoDeNumeros(1, 15, 0, 10), "1.15.0.10");
    EXPECT_EQ(VersaoDeNumeros(1, 0, 0, 100), "1.0.0.100");
    // A version compared with itself gives 0.
    EXPECT_EQ(ComparaVersoes(VersaoAtual(), VersaoAtual()), 0);
}

TEST(Versao, ComparadasParteAParteComoNumeros) {
    struct Caso {
        const char* a;
        const char* b;
        std::optional<int> esperado;
    };
    const Caso casos[] = {
        {"1.0.0.9", "1.0.0.10", -1},           {"1.0.0.10", "1.0.0.9", 1},
        {"1.0.0.10", "1.0.0.010", 0},          {"1.0", "1.0.0.0", 0},
        {" 2.0.0.1 ", "2.0.0.1", 0},           {"1.10.0.0", "1.9.99.99", 1},
        {"1.0.0.0.1", "1.0.0.0", 1},           {"", "1.0.0.0", std::nullopt},
        {"1.0.0.a", "1.0.0.0", std::nullopt},  {"1..0.0", "1.0.0.0", std::nullopt},
        {"1.0.0.-1", "1.0.0.0", std::nullopt}, {"1.0.0.99999999999999999999", "1.0.0.0", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ComparaVersoes(c.a, c.b), c.esperado) << c.a << " x " << c.b;
}

TEST(Versao, FormataComNumerosInteiros) {
    EXPECT_EQ(FormataVersao("01.00.0.010"), "1.0.0.10");
    EXPECT_EQ(FormataVersao("1.0.0.10"), "1.0.0.10");
    EXPECT_EQ(FormataVersao("versão nova"), "versão nova");
}
