/*
 * Checks the filter language through AnalisaFiltro and ApostrofaTexto. AnalisaFiltro splits a text
 * into conditions, each with a field, an operator (= or LIKE), whether the value was quoted, and
 * the decoded value. ApostrofaTexto quotes a text by doubling its apostrophes, and a round trip
 * ties the two together. Anything outside the language throws ErroFiltro, whose message starts
 * with the filter text.
 */
#include "data/filtro_tabela.h"

#include <gtest/gtest.h>

using namespace brenvo;

// Spaces around tokens are dropped but kept inside quotes ("12 3"). A doubled apostrophe decodes
// to one, so "''''" gives "'" and "''" gives an empty value. LIKE ignores case and needs no space
// before the quote. Unquoted numbers keep their text, with a comma or a dot.
TEST(FiltroTabela, LeCondicoes) {
    struct Caso {
        QString texto;
        QString campo;
        OperadorFiltro operador;
        bool apostrofos;
        QString valor;
    } casos[] = {
        {"CD_IE='123'", "CD_IE", OperadorFiltro::Igual, true, "123"},
        {"  CD_IE  =  '12 3'  ", "CD_IE", OperadorFiltro::Igual, true, "12 3"},
        {"NM='d''Ávila'", "NM", OperadorFiltro::Igual, true, "d'Ávila"},
        {"NM=''''", "NM", OperadorFiltro::Igual, true, "'"},
        {"NM=''", "NM", OperadorFiltro::Igual, true, ""},
        {"QT=-1,5", "QT", OperadorFiltro::Igual, false, "-1,5"},
        {"QT=2.25", "QT", OperadorFiltro::Igual, false, "2.25"},
        {"NM like '%sil%'", "NM", OperadorFiltro::Como, true, "%sil%"},
        {"NM LIKE'x%'", "NM", OperadorFiltro::Como, true, "x%"},
    };
    for (const auto& c : casos) {
        const auto r = AnalisaFiltro(c.texto);
        ASSERT_EQ(r.size(), 1u) << c.texto.toStdString();
        EXPECT_EQ(r[0].campo, c.campo);
        EXPECT_EQ(r[0].operador, c.operador) << c.texto.toStdString();
        EXPECT_EQ(r[0].entreApostrofos, c.apostrofos) << c.texto.toStdString();
        EXPECT_EQ(r[0].valor, c.valor) << c.texto.toStdString();
    }
    // A blank filter gives no conditions rather than an error.
    EXPECT_TRUE(AnalisaFiltro("   ").empty());
    // AND joins conditions, and their order is kept, so index 1 holds B=2.
    const auto dois = AnalisaFiltro("A='x' and B=2");
    ASSERT_EQ(dois.size(), 2u);
    EXPECT_EQ(dois[1].campo, "B");
    EXPECT_EQ(dois[1].valor, "2");
}

TEST(FiltroTabela, ApostrofoDobrado) {
    EXPECT_EQ(ApostrofaTexto("d'Ávila"), "'d''Ávila'");
    // Each of the two apostrophes is doubled to four, and the outer quotes make six.
    EXPECT_EQ(ApostrofaTexto("''"), "''''''");
    // What the grid's filter tool writes reads back as the same value.
    const QString valor = "O'Neil 'x'";
    EXPECT_EQ(AnalisaFiltro("NM=" + ApostrofaTexto(valor))[0].valor, valor);
}

// Only "field = value" or "field LIKE 'value'" joined by AND is accepted. OR, <>, >, parentheses
// and a semicolon are each refused.
TEST(FiltroTabela, RecusaOQueNaoEDaLinguagem) {
    // Each refusal names what was wrong: the field, the value or the text found.
    struct Caso {
        QString texto;
        QString trecho;
    } casos[] = {
        {"CD_IE='123", "falta o apóstrofo que fecha o valor do campo CD_IE"},
        {"CD_IE<>'1'", "depois do campo CD_IE só se aceita = ou LIKE; encontrado: <>'1'"},
        {"CD_IE>5", "depois do campo CD_IE só se aceita = ou LIKE"},
        {"CD_IE='1' OR CD_IE='2'", "depois da condição do campo CD_IE só se aceita AND"},
        {"CD_IE=abc", "o valor abc do campo CD_IE não é um número nem um texto entre apóstrofos"},
        {"QT=1.234,5", "o valor 1.234,5 do campo QT não é um número"},
        {"NM LIKE sil", "o valor de LIKE do campo NM deve estar entre apóstrofos"},
        {"NM", "falta o operador (= ou LIKE) e o valor do campo NM"},
        {"NM=", "falta o valor do campo NM"},
        {"NM='a' AND", "falta uma condição depois de AND"},
        {"(NM='a')", "esperado o nome de um campo"},
        {"NM='a'; DROP", "depois da condição do campo NM só se aceita AND"},
    };
    for (const auto& c : casos) {
        try {
            AnalisaFiltro(c.texto);
            // ADD_FAILURE instead of FAIL lets the loop go on to the remaining cases.
            ADD_FAILURE() << "aceitou " << c.texto.toStdString();
        } catch (const ErroFiltro& e) {
            // The message quotes the whole filter text before the part that names the fault.
            EXPECT_TRUE(e.Mensagem().startsWith("Filtro \"" + c.texto + "\" inválido: ")) << e.what();
            EXPECT_TRUE(e.Mensagem().contains(c.trecho)) << e.what();
        }
    }
}
