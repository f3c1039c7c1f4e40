/*
 * Covers the stand-alone validators and formatters. These are the character-class checks and
 * strippers, the check-digit tests for CPF, CNPJ, the ZQ state registration, MASP and NF-e keys,
 * and the pattern tests for CEP, state codes, plates and e-mail. Confere runs a validator over
 * value/expected pairs and names the function and value in each failure. ConfereFalha instead
 * expects ErroConversao, which some validators throw on characters they fail to convert as
 * integers.
 */
#include "validation/validadores.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brenvo;

namespace {

struct Caso {
    QString valor;
    bool esperado;
};

// A std::function parameter lets free functions and lambdas, such as the CEP wrapper fixing the
// UF, share one helper.
void Confere(const char* nome, const std::function<bool(const QString&)>& f,
             std::initializer_list<Caso> casos) {
    for (const Caso& c : casos)
        EXPECT_EQ(f(c.valor), c.esperado) << nome << "(\"" << c.valor.toStdString() << "\")";
}

// Expects ErroConversao naming the value that did not convert.
void ConfereFalha(const std::function<bool(const QString&)>& f, const QString& valor, const QString& motivo) {
    // If f returns normally, no conversion failed and the helper records a failure. Any other
    // exception type is not caught and ends the test.
    try {
        f(valor);
        ADD_FAILURE() << "sem falha de conversão para \"" << valor.toStdString() << "\"";
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.Mensagem(), motivo) << valor.toStdString();
    }
}

} // namespace

TEST(Validadores, ClassesDeCaracteres) {
    // SomenteDigitos is false on empty text, allows spaces, takes a second argument of extra
    // allowed characters and accepts only ASCII digits.
    EXPECT_FALSE(SomenteDigitos(""));
    EXPECT_TRUE(SomenteDigitos("12 34"));
    EXPECT_TRUE(SomenteDigitos(" "));
    EXPECT_FALSE(SomenteDigitos("12,5"));
    EXPECT_TRUE(SomenteDigitos("12,5", ","));
    EXPECT_FALSE(SomenteDigitos("-1"));
    EXPECT_FALSE(SomenteDigitos("١٢")); // digits of another script

    // A full stop passes without extras, a space needs to be listed, and "ã" fails even with
    // extras, so only unaccented letters count.
    EXPECT_FALSE(SomenteLetras(""));
    EXPECT_TRUE(SomenteLetras("Av.Brasil"));
    EXPECT_FALSE(SomenteLetras("Av. Brasil"));
    EXPECT_TRUE(SomenteLetras("Av. Brasil", " "));
    EXPECT_FALSE(SomenteLetras("São", " "));

    EXPECT_EQ(RetornaSomenteDigitos("529.982.247-25"), "52998224725");
    EXPECT_EQ(RetornaSomenteDigitos("a١b"), "");

    // Mode 0 keeps digits and upper-case letters, mode 1 keeps digits only, and mode 2 keeps
    // digits and letters raised to upper case. Non-ASCII letters are dropped even in mode 2.
    EXPECT_EQ(RetornaSomenteDigitosELetras("12.abc.345/01De-35", 0), "1234501D35");
    EXPECT_EQ(RetornaSomenteDigitosELetras("12.abc.345/01De-35", 1), "123450135");
    EXPECT_EQ(RetornaSomenteDigitosELetras("12.abc.345/01De-35", 2), "12ABC34501DE35");
    EXPECT_EQ(RetornaSomenteDigitosELetras("çãß", 2), "");

    // TiraMascara removes full stops, slashes, spaces and non-ASCII characters but keeps commas
    // and ASCII letters.
    EXPECT_EQ(TiraMascara("062.307.904/0081"), "0623079040081");
    EXPECT_EQ(TiraMascara("1.234,56 kg"), "1234,56kg");
    EXPECT_EQ(TiraMascara("ÁçÑ€x"), "x");
    EXPECT_EQ(TiraMascara(""), "");
}

TEST(Validadores, CPF) {
    // Masks and spaces are ignored. Changing either check digit fails, as "-24" and "-15" show,
    // and so does any length other than eleven.
    Confere("TestaCPF", TestaCPF,
            {
                {"529.982.247-25", true},
                {"52998224725", true},
                {"  529 982 247 25 ", true},
                {"529.982.247-24", false},
                {"529.982.247-15", false},
                {"11111111111", false}, // check digits right, but one digit repeated
                {"00000000000", false},
                {"5299822472", false},
                {"529982247250", false},
                {"", false},
                {"   ", false},
                {"abc", false},
            });
}

TEST(Validadores, CNPJ) {
    // Upper-case letters are accepted before the two check digits, which must themselves be digits
    // ("3A" fails). Thirteen and fifteen characters fail.
    Confere("TestaCgc", TestaCgc,
            {
                {"11.222.333/0001-81", true},
                {"11222333000181", true},
                {"11.222.333/0001-82", false},
                {"11.222.333/0001-71", false},
                {"12.ABC.345/01DE-35", true},
                {"12ABC34501DE35", true},
                {"12.abc.345/01de-35", false}, // lower case letters are dropped
                {"12.ABC.345/01DE-36", false},
                {"12.ABD.345/01DE-35", false},
                {"12.ABC.345/01DE-3A", false},
                {"00000000000000", true}, // no test for repeated characters
                {"1122233300018", false},
                {"112223330001811", false},
                {"", false},
                {"ÁBC", false},
            });
    // Both names answer alike.
    for (const char* v : {"11.222.333/0001-81", "12.ABC.345/01DE-35", "12.ABC.345/01DE-36", ""})
        EXPECT_EQ(TestaCNPJAlfanumerico(v), TestaCgc(v)) << v;
}

TEST(Validadores, InscricaoEstadualZQ) {
    // Exactly thirteen digits are needed once the ends are trimmed, so an inner space or a mask
    // fails, as does an all-zero number.
    Confere("ChecaInscZQ", ChecaInscZQ,
            {
                {"0623079040081", true},
                {"1234567890179", true},
                {"3670000000079", true},
                {"0000000000183", true},
                {" 1234567890179 ", true},
                {"1234567890178", false}, // second digit wrong
                {"0000000000000", false},
                {"123456789017", false},
                {"12345678901790", false},
                {"123456 890179", false},
                {"062.307.904/0081", false},
                {"", false},
                {"abcdefghijklm", false},
            });
    // A wrong first check digit fails whatever the last one is.
    for (int d = 0; d <= 9; ++d)
        EXPECT_FALSE(ChecaInscZQ(QStringLiteral("123456789018") + QString::number(d))) << d;
}

TEST(Validadores, CEP) {
    // The lambda fixes the UF to "ZQ", whose range runs from 30000-000 through 39999-999.
    const auto zq = [](const QString& v) { return ChecaCEP(v, "ZQ"); };
    Confere("ChecaCEP ZQ", zq,
            {
                {"30130-010", true},
                {"30000-000", true},
                {"39999-999", true},
                {"30130010", false}, // without the hyphen the sixth digit is lost
                {"29999-999", false},
                {"40000-000", false},
                {"01001-000", false},
                {"30130-01", false},
                {"30130-01 ", false},
                {"30130-0AB", false},
                {"30130 010", true}, // the sixth character is dropped, whatever it is
                {"00100-000", false},
            });
    // A UF may own several ranges, as DF with 70040 and 73000 and AM with 69005 and 69500 show. An
    // empty or lower-case UF fails, and MG accepts no CEP here.
    const struct {
        const char* cep;
        const char* uf;
        bool esperado;
    } porEstado[] = {
        {"01001-000", "SP", true},  {"20040-020", "RJ", true}, {"70040-010", "DF", true},
        {"72800-000", "GO", true},  {"73000-000", "DF", true}, {"69301-000", "RR", true},
        {"69900-000", "AC", true},  {"69005-000", "AM", true}, {"69500-000", "AM", true},
        {"76800-000", "RO", true},  {"90010-000", "RS", true}, {"30130-010", "MG", false},
        {"01001-000", "RJ", false}, {"01001-000", "", false},  {"30130-010", "zq", false},
    };
    for (const auto& c : porEstado)
        EXPECT_EQ(ChecaCEP(c.cep, c.uf), c.esperado) << c.cep << " " << c.uf;

    // The first three characters are converted as an integer. When that fails, ErroConversao
    // quotes them, for example "'3A1'" for "3A130-010" and three blanks for a blank CEP.
    ConfereFalha(zq, "", "'' não é um valor inteiro válido");
    ConfereFalha(zq, "         ", "'   ' não é um valor inteiro válido");
    ConfereFalha(zq, "3A130-010", "'3A1' não é um valor inteiro válido");
    ConfereFalha(zq, "ab", "'ab' não é um valor inteiro válido");
}

TEST(Validadores, Estado) {
    // Upper-case fragments pass, hyphens and slashes included, while lower case, blanks and a
    // three-letter "SPX" fail.
    Confere("ChecaEstado", ChecaEstado,
            {
                {"SP", true},
                {"ZQ", true},
                {"BR", true},
                {"PN", true},
                {"DF", true},
                {"C-A", true}, // a fragment across two codes
                {"/--", true},
                {"-", true},
                {"MG", false}, // not among the codes
                {"XY", false},
                {"sp", false},
                {"", false},
                {" ", false},
                {"SPX", false},
            });
}

TEST(Validadores, Placa) {
    // "ABC1A23" and "ABC1J23" pass but "ABC1K23" fails, so the fifth character may be a digit or a
    // letter up to J. "0000000" passes, so the first three may be digits. Lower case, a hyphen and
    // lengths other than seven fail.
    Confere("TestaPlaca", TestaPlaca,
            {
                {"ABC1234", true},
                {"ABC1D23", true},
                {"ABC1A23", true},
                {"ABC1J23", true},
                {" ABC1234 ", true},
                {"0000000", true},
                {"ABC1K23", false},
                {"abc1234", false},
                {"ABC-1234", false},
                {"AB12345", false},
                {"ABC123", false},
                {"ABC12345", false},
                {"ÁBC1234", false},
                {"", false},
                {"000000", false},
            });
}

TEST(Validadores, MASP) {
    // Eight digits are required, the last one being the check digit. A letter or minus sign among
    // the first seven throws and quotes that one character, while an inner space or a final letter
    // only gives false.
    Confere("TestaMASP", TestaMASP,
            {
                {"12345674", true},
                {"00000018", true},
                {"99999997", true},
                {"11111119", true},
                {"12345670", false},
                {"1234567", false},
                {"123456740", false},
                {"1234 674", false},
                {"1234567A", false},
                {"", false},
            });
    ConfereFalha(TestaMASP, "123A5674", "'A' não é um valor inteiro válido");
    ConfereFalha(TestaMASP, "-1234567", "'-' não é um valor inteiro válido");
}

TEST(Validadores, ChaveNFe) {
    // A key must have 44 digits with a right final check digit and no run of fifteen zeros. Wrong
    // lengths and a trailing space or letter give false, while an inner space throws.
    Confere("TestaChaveNFe", TestaChaveNFe,
            {
                {"31240311222333000181550010000123451123456780", true},
                {"35250111222333000181650020000009871876543216", true},
                {"35250111222333000181650020000009871876543215", false},
                {"31240311222333000181550010000123451123456781", false},
                // right check digit, but fifteen zeros in a row
                {"31240311222333000181550000000000000000123450", false},
                {"3124031122233300018155001000012345112345678", false},
                {"312403112223330001815500100001234511234567800", false},
                {"3124031122233300018155001000012345112345678 ", false},
                {"3124031122233300018155001000012345112345678A", false},
                {"", false},
            });
    ConfereFalha(TestaChaveNFe, "31240311222333000181 50010000123451123456780",
                 "' ' não é um valor inteiro válido");
}

TEST(Validadores, Email) {
    // The cases require a full stop somewhere, before or after the "@". Two full stops or commas
    // after it pass but three fail. A space, an empty name or a trailing full stop fails.
    Confere("ValidaEmail", ValidaEmail,
            {
                {"fulano@laticinio.com.br", true},
                {"fulano.tal@laticinio", true}, // the only full stop before the "@"
                {"a@b.c", true},
                {"fulano@laticinio", false},
                {"fulano@a.b.c.d", false},
                {"fulano@a,b.c.d", false},
                {"fulano@a,b.c", true},
                {"@laticinio.com", false},
                {"fulano @laticinio.com", false},
                {"fulano@laticinio.", false},
                {"fulano.laticinio.com", false},
                {"", false},
            });
}

TEST(Validadores, Formatos) {
    // FormataCNPJ adds "/" and "-" only to fourteen characters and returns others unchanged.
    // FormataINSC adds a hyphen only for "ZQ" and thirteen characters.
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11222333/0001-81");
    EXPECT_EQ(FormataCNPJ("12ABC34501DE35"), "12ABC345/01DE-35");
    EXPECT_EQ(FormataCNPJ("1122233300018"), "1122233300018");
    EXPECT_EQ(FormataCNPJ(""), "");
    EXPECT_EQ(FormataINSC("0623079040081", "ZQ"), "062307904-0081");
    EXPECT_EQ(FormataINSC("0623079040081", "MG"), "0623079040081");
    EXPECT_EQ(FormataINSC("062307904008", "ZQ"), "062307904008");
    EXPECT_EQ(FormataINSC("", "ZQ"), "");
}
