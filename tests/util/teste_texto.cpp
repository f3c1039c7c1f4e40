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
        {"  abc  ", 5, Alinhamento::Esquerda, "abc  "}, {"abcdef", 4, Alinhamento::Esquerda, "abcd"},
        {"abcdef", 4, Alinhamento::Direita, "abcd"},    {"abcdef", 4, Alinhamento::Centro, "abcd"},
        {"ab", 5, Alinhamento::Centro, " ab  "},        {"7", 3, Alinhamento::Direita, "  7"},
        {"", 2, Alinhamento::Esquerda, "  "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Pad(c.valor, c.n, c.lado), c.esperado) << c.valor.toStdString();
}

TEST(Texto, PadLeftPadRightEmOitoBits) {
    struct Caso {
        const char* nome;
        QString obtido;
        QString esperado;
    } casos[] = {
        {"PadRight completa a esquerda", PadRight("7", 11, '0'), "00000000007"},
        {"PadRight corta pelo fim", PadRight("1234567890123", 11, '0'), "34567890123"},
        {"PadRight N=0", PadRight("abc", 0, '0'), ""},
        {"PadLeft completa a direita", PadLeft("7", 3, '0'), "700"},
        {"PadLeft corta pelo inicio", PadLeft("abcdef", 4, ' '), "abcd"},
        {"PadLeft N=0", PadLeft("abc", 0, ' '), ""},
        {"fora do codigo de pagina", PadLeft(QString::fromUtf8("Ωx"), 3, QChar(0x2603)), "?x?"},
        {"texto longo visto em 255", PadRight(QString(300, 'a') + "b", 3, ' '), "aaa"},
        {"Copies", Copies('-', 3), "---"},
        {"Space", Space(2), "  "},
        {"ReverseStr", ReverseStr(QString::fromUtf8("ação")), QString::fromUtf8("oãça")},
        {"RightStr so dos primeiros 255", RightStr(QString(255, 'a') + "bc", 2), "aa"},
        {"LeftStr", LeftStr("abcdef", 2), "ab"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

TEST(Texto, BuscaTrocaVarreAsPosicoesIniciais) {
    struct Caso {
        QString texto, busca, troca, esperado;
    } casos[] = {
        {"1..2", ".", "", "1.2"}, // the second dot moves into the scanned position
        {"1,5", ",", ".", "1.5"},  {"a;b;c", ";", "|", "a|b|c"},
        {"aa", "a", "ba", "bbaa"}, // the inserted text is scanned again at the next position
        {"abc", "x", "y", "abc"},  {"Aba", "a", "x", "Abx"}, // case-sensitive
        {"", "a", "b", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(BuscaTroca(c.texto, c.busca, c.troca), c.esperado) << c.texto.toStdString();
}

TEST(Texto, LastPosReplicateEmpty) {
    EXPECT_EQ(LastPos("\\", "ab\\c\\d"), 4); // last backslash at position 5
    EXPECT_EQ(LastPos("\\", "abcdef"), 0);
    EXPECT_EQ(LastPos("x", "x"), 0);
    EXPECT_EQ(LastPos("bc", "abcabc"), 5);
    EXPECT_EQ(LastPos("", "abc"), 0);

    EXPECT_EQ(Replicate("ab", 5), "ababab"); // may pass the length
    EXPECT_EQ(Replicate("-", 3), "---");
    EXPECT_EQ(Replicate("-", 0), "");

    struct {
        QString texto;
        bool vazio;
    } vazios[] = {{"", true}, {"   ", true}, {"\t", false}, {" a ", false}, {QString(QChar(0xA0)), false}};
    for (const auto& c : vazios)
        EXPECT_EQ(Empty(c.texto), c.vazio) << c.texto.toStdString();
}

TEST(Texto, ConverteSimbolosParaXml) {
    struct {
        QString texto, esperado;
    } casos[] = {
        {"A&B", "A&amp;B"},
        {"&amp;", "&amp;amp;"},
        {"\"x\" 'y'", "&quot;x&quot; &apos;y&apos;"},
        {"<a>", "<a>"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConverteSimbolosParaXml(c.texto), c.esperado) << c.texto.toStdString();
}

TEST(Texto, TiraAcentos) {
    struct {
        QString texto, esperado;
    } casos[] = {
        {QString::fromUtf8("ção"), "cao"},
        {QString::fromUtf8("Ã"), "A"},
        {QString::fromUtf8("ÁÉÍÓÚ àèìòù âêô ü ñ"), "AEIOU aeiou aeo u n"},
        {QString::fromUtf8("e\u0301"), "e"},   // already decomposed
        {QString::fromUtf8("€ ß Ω"), "? ? ?"}, // no ASCII form
        {QString::fromUtf8("한"), "?"},        // one character, one "?"
        {QString::fromUtf8("a😀b"), "a?b"},     // outside the BMP
        {"ASCII puro 123 !@#", "ASCII puro 123 !@#"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TiraAcentos(c.texto), c.esperado) << c.texto.toStdString();
}
