#include "util/texto.h"

#include <gtest/gtest.h>

using namespace brenvo;

TEST(Texto, PadAlinhamentos) {
    struct Caso {
        QString valor;
        int n;
        Alinhamento lado;
        QString esperado;
    } casos[] = {
        {"  abc  ", 5, Alinhamento::Esquerda, "abc  "},
        {"abcdef", 4, Alinhamento::Esquerda, "abcd"},
        {"abcdef", 4, Alinhamento::Direita, "abcd"},
        {"abcdef", 4, Alinhamento::Centro, "abcd"},
        {"ab", 5, Alinhamento::Centro, " ab  "},
        {"7", 3, Alinhamento::Direita, "  7"},
        {"", 2, Alinhamento::Esquerda, "  "},
    };
    for (const auto& c : casos) EXPECT_EQ(Pad(c.valor, c.n, c.lado), c.esperado) << c.valor.toStdString();
}
