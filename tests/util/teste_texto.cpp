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

// What a declaration's text may not hold, told alike from text, UTF-8 bytes and Windows-1252 bytes.
TEST(Texto, CaractereIndevido) {
    struct {
        QString texto;
        int esperado;
    } casos[] = {
        {QString::fromUtf8("JOSÉ D'ÁVILA & CIA <SUL> \"ZÉ\" ß € “x” — ŠŽ"), -1},
        {"tab\tlinha\r\n", -1},
        {QString("a") + QChar(0x01), 0x01},
        {"a\x7f", 0x7F},
        {QString("a") + QChar(0x81), 0x81}, // a C1 control, also where Windows-1252 has no character
        {QString("a") + QChar(0x80), 0x80},
        {QString::fromUtf8("ŁUKASZ"), 0x141},
        {QString::fromUtf8("a😀"), 0x1F600}, // the whole character, not half of it
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(CaractereIndevido(c.texto), c.esperado);
        const QByteArray utf8 = c.texto.toUtf8();
        EXPECT_EQ(CaractereIndevidoUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size()))),
                  c.esperado);
    }
    // Windows-1252: every byte is a character but the controls and the five the code page leaves out.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        const bool indevido = (b < 0x20 && b != 9 && b != 10 && b != 13) || b == 0x7F || b == 0x81 ||
                              b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(CaractereIndevidoWindows1252(std::string_view(&c, 1)), indevido ? b : -1) << b;
    }
    // Bytes that are no UTF-8: a lone continuation, an overlong form, a cut sequence, a surrogate.
    for (const char* b : {"a\x81", "\xc0\xaf", "\xc3", "\xed\xa0\x80"})
        EXPECT_EQ(CaractereIndevidoUtf8(b), 0xFFFD) << b;

    EXPECT_EQ(TextoCaractereIndevido(0x7F), "caractere de controle 0x7F não permitido");
    EXPECT_EQ(TextoCaractereIndevido(0x01), "caractere de controle 0x01 não permitido");
    EXPECT_EQ(TextoCaractereIndevido(0x141), QString::fromUtf8("caractere U+0141 não representável em "
                                                               "Windows-1252"));
}

// The text format's escape: written, split and undone, every value comes back as it was; a value without
// "|" and without a "\" that needs it is written as it is.
TEST(Texto, EscapaBarraVertical) {
    struct {
        QString valor, escrito;
    } casos[] = {
        {"MARIA SILVA", "MARIA SILVA"},
        {"MARIA|PIPE", "MARIA\\|PIPE"},
        {"C:\\DADOS\\X", "C:\\DADOS\\X"},
        {"FIM\\", "FIM\\\\"},
        {"A\\|B", "A\\\\\\|B"},
        {"A\\\\B", "A\\\\\\B"},
        {"||", "\\|\\|"},
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        const QString escrito = EscapaBarraVertical(c.valor);
        EXPECT_EQ(escrito, c.escrito);
        // The value between two others, as a data line holds it.
        const std::string linha = "X|" + escrito.toStdString() + "|Y|";
        std::string_view resto(linha);
        resto.remove_prefix(FimValorBarraVertical(resto) + 1);
        const std::size_t fim = FimValorBarraVertical(resto);
        const std::string_view lido = resto.substr(0, fim);
        std::string desfeito(lido);
        DesfazEscapaBarraVertical(lido, desfeito);
        EXPECT_EQ(QString::fromStdString(desfeito), c.valor);
        EXPECT_EQ(resto.substr(fim + 1), "Y|");
    }
    std::string d = "intocado";
    EXPECT_FALSE(DesfazEscapaBarraVertical("sem escape", d));
    EXPECT_FALSE(DesfazEscapaBarraVertical("C:\\DADOS", d)); // a "\" before another letter is itself
    EXPECT_EQ(d, "intocado");
}

// Upper case one character at a time, within Windows-1252: nothing grows, nothing leaves the code page.
TEST(Texto, Maiusculas8Bits) {
    EXPECT_EQ(Maiusculas8Bits(QString::fromUtf8("straße ção ÿ µ d'ávila")),
              QString::fromUtf8("STRAßE ÇÃO Ÿ µ D'ÁVILA"));
}
