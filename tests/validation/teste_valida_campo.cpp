/*
 * Covers RetornaValidaCampo, which checks one named field of a table's row, or every visible field
 * when the name is empty, and returns the messages joined by line ends. It also covers
 * HaMensagemDeErro and the numeric limits of the layout. Rules come either from the built-in
 * catalogue through CarregaLeiautes or from kCatalogoRegras loaded as text, where each field name
 * carries one rule. TabelaCom builds one-row tables whose fields are labelled "R", so messages
 * read "NAME(R) ...". The fixture sets the reference period to January 2024 before each test, and
 * the date messages quote its days.
 */
#include "ambiente_teste.h"
#include "base/periodo.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "util/formatos.h"
#include "validation/valida_campo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// One descriptor for each rule; the table of the tests is made of fields of these names.
const char* kCatalogoRegras = R"(<?xml version="1.0" encoding="UTF-8"?>
<leiautesKormad30>
  <segmentos><segmento>01 - Brenvo</segmento></segmentos>
  <segmento_01>
    <campoChave>CD_IE</campoChave>
    <campoIndex>CD_IE;CD_EXATO</campoIndex>
    <estruturaTabela>
      <CD_IE><tipo>C</tipo><tamanhosPossiveis>13</tamanhosPossiveis><somenteDigitos>S</somenteDigitos>
        <funcaoNome>TestaInscZQ</funcaoNome></CD_IE>
      <CD_LIVRE><tipo>C</tipo><tamanhosPossiveis>0-N</tamanhosPossiveis><somenteDigitos>S</somenteDigitos>
        <funcaoNome>TestaPLACA</funcaoNome></CD_LIVRE>
      <CD_LISTA><tipo>C</tipo><tamanhosPossiveis>7,13</tamanhosPossiveis></CD_LISTA>
      <CD_FAIXA><tipo>C</tipo><tamanhosPossiveis>10-14</tamanhosPossiveis></CD_FAIXA>
      <CD_EXATO><tipo>C</tipo><tamanhosPossiveis>7</tamanhosPossiveis></CD_EXATO>
      <FL_TIPO><tipo>C</tipo><valoresPossiveis>P/L</valoresPossiveis></FL_TIPO>
      <NM_NOME><tipo>C</tipo><somenteLetras>S</somenteLetras></NM_NOME>
      <CD_CPF><tipo>C</tipo><tamanhosPossiveis>11</tamanhosPossiveis><funcaoNome>TestaCPF</funcaoNome></CD_CPF>
      <CD_CNPJ><tipo>C</tipo><funcaoNome>TestaCNPJ</funcaoNome></CD_CNPJ>
      <CD_UF><tipo>C</tipo><funcaoNome>TestaUF</funcaoNome></CD_UF>
      <CD_PLACA><tipo>C</tipo><funcaoNome>TestaPLACA</funcaoNome></CD_PLACA>
      <CD_CEP><tipo>C</tipo><funcaoNome>TestaCEP</funcaoNome></CD_CEP>
      <CD_TAM_RUIM><tipo>C</tipo><tamanhosPossiveis>abc</tamanhosPossiveis></CD_TAM_RUIM>
    </estruturaTabela>
  </segmento_01>
</leiautesKormad30>
)";

// Campo_ passes the field's own name, so only that field is checked. Registro passes an empty
// name, so the whole row is checked.
enum Modo { Campo_, Registro };

// One column of a TabelaCom table: its name, its type and the value placed in the single row.
struct Valor {
    QString campo;
    TipoCampo tipo;
    QVariant valor; // invalid: null
};

// A one-row table named `nome` with the given fields, each labelled "R".
std::unique_ptr<Tabela> TabelaCom(const std::vector<Valor>& valores, const QString& nome = "cdsTeste") {
    auto t = std::make_unique<Tabela>(nome);
    for (const Valor& v : valores)
        t->AdicionaCampo(v.campo, v.tipo).rotulo = "R";
    // All fields are added before Abre, and values are set only after Anexa opens the row. Grava
    // then saves the one row that RetornaValidaCampo reads.
    t->Abre();
    t->Anexa();
    for (const Valor& v : valores)
        t->DefineValor(v.campo, v.valor);
    t->Grava();
    return t;
}

class ValidaCampo : public ::testing::Test {
protected:
    // The period is January 2024 for an ".xml" import, whose first and last days, 01/01/2024 and
    // 31/01/2024, appear in the date messages.
    void SetUp() override { s().Periodo = *RetornaPeriodo(2024, 1, ".xml"); }
    Sistema& s() { return a.s(); }

    // The built-in catalogue, the receipt table built from it and one receipt in it.
    Tabela& Recebimento(const QVariant& ie, const QVariant& data, const QVariant& litros,
                        const QVariant& placa) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void and this one returns a Tabela reference.
        EXPECT_TRUE(CarregaLeiautes(s()));
        PreparaDataSetDados(s());
        // The row goes into cdsDados, whose name selects the one-month date window.
        Tabela& t = s().dados->cdsDados;
        t.Anexa();
        t.DefineValor("CD_PRODUTOR_IE", ie);
        t.DefineValor("DT_RECEBIMENTO", data);
        t.DefineValor("QT_LITROS", litros);
        t.DefineValor("CD_PLACA", placa);
        t.Grava();
        return t;
    }

    // A member is constructed before SetUp runs, so s() is usable inside SetUp.
    AmbienteTeste a;
};

// A default-constructed QVariant is invalid, and the cases use it to leave a field null.
const QVariant Nulo;

} // namespace

// The whole receipt row is checked against the built-in layout. The exact string compare covers
// the order of the messages and the separators between them, tabs included.
TEST_F(ValidaCampo, RecebimentoNoRegistroInteiro) {
    struct Caso {
        QVariant ie, data, litros, placa;
        QString esperado;
    } casos[] = {
        {"1234567890179", QDate(2024, 1, 31), 10.5, "ABC1234", ""},
        {"1234567890179", QDate(2024, 1, 1), 10.5, "ABC1D23", ""},
        // A null plate: one line, no identifier message for it.
        {"1234567890179", QDate(2024, 1, 15), 10.5, Nulo, "Campo CD_PLACA(Nr.Placa) não informado!"},
        // Lines after the first keep their tab; the first loses it to the trimming.
        {"1234567890178", QDate(2024, 2, 1), 0.0, "ABC1234",
         "CD_PRODUTOR_IE(IE-Produtor) inválido quanto ao teste do DV! - informado: 1234567890178\n"
         "\tDT_RECEBIMENTO(Data de recebimento) maior que final do período de referência selecionado "
         "(31/01/2024)!\n"
         "\tQT_LITROS(Quantidade de litros) informado 0,00: inválido: menor ou igual a zero!"},
        {"1234567890179", QDate(2023, 12, 31), 1.0, "ABC1234",
         "DT_RECEBIMENTO(Data de recebimento) menor que início do período de referência selecionado "
         "(01/01/2024)!"},
        {"1234567890179", DataVazia(), -2.5, "ABC1234",
         "DT_RECEBIMENTO(Data de recebimento) data não informada!\n"
         "\tQT_LITROS(Quantidade de litros)  informado -2,50: valor deve conter somente dígitos [0..9] e "
         "vírgula "
         "como separador decimal (99999999999,99) com até 2 casas decimais."},
        // Whole-record mode gives both the format and the identifier message of one field.
        {"12345678901A3", QDate(2024, 1, 2), 1.0, "ab",
         "CD_PRODUTOR_IE(IE-Produtor) esperado somente dígitos - Informado (12345678901A3)!\n"
         "CD_PRODUTOR_IE(IE-Produtor) inválido quanto ao teste do DV! - informado: 12345678901A3\n"
         "CD_PLACA(Nr.Placa) tamanho inválido (2) - esperado (7)! - informado: ab\n"
         "CD_PLACA(Nr.Placa) inválido quanto à formatação básica de caracteres! - informado: ab"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        Tabela& t = Recebimento(c.ie, c.data, c.litros, c.placa);
        // CampoChave is cleared after the catalogue loads, so the check below shows that
        // RetornaValidaCampo itself sets it to the receipt key. slErros must stay empty because
        // the messages are returned, not listed.
        s().leiautes.CampoChave.clear();
        EXPECT_EQ(RetornaValidaCampo(s(), t, ""), c.esperado);
        EXPECT_EQ(s().leiautes.CampoChave, "CD_PRODUTOR_IE");
        EXPECT_TRUE(s().slErros.isEmpty());
    }
}

// The date window depends on the table's name. cdsDados accepts only January 2024, and
// cdsNotasFiscais accepts January through 29 February, a leap-year end. cdsOutra accepts even a
// 1990 date.
TEST_F(ValidaCampo, JanelaDeDatasPorTabela) {
    struct Caso {
        QString tabela;
        QDate data;
        QString esperado;
    } casos[] = {
        {"cdsDados", QDate(2024, 1, 31), ""},
        {"cdsDados", QDate(2024, 2, 1),
         "DT(R) maior que final do período de referência selecionado (31/01/2024)!"},
        // An invoice may be dated in the next month; before the month the message quotes the next
        // month's first day.
        {"cdsNotasFiscais", QDate(2024, 2, 29), ""},
        {"cdsNotasFiscais", QDate(2024, 1, 1), ""},
        {"cdsNotasFiscais", QDate(2023, 12, 31),
         "DT(R) menor que início do período de referência selecionado (01/02/2024)!"},
        {"cdsNotasFiscais", QDate(2024, 3, 1),
         "DT(R) maior que final do período de referência selecionado (29/02/2024)!"},
        {"cdsOutra", QDate(1990, 1, 1), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.tabela + " " + c.data.toString()).toStdString());
        // The table has a single Data field, so checking it by name and checking the whole row
        // must give the same text.
        auto t = TabelaCom({{"DT", TipoCampo::Data, c.data}}, c.tabela);
        EXPECT_EQ(RetornaValidaCampo(s(), *t, "DT"), c.esperado);
        EXPECT_EQ(RetornaValidaCampo(s(), *t, ""), c.esperado);
    }
}

// No catalogue is loaded here, so these rules follow from the field's name and type alone. QT_N
// and VR_N reject zero, a negative integer gets the integer-format message, and negative or huge
// decimals get the decimal-format message written as "-1,5" or "1E20". VR_BC, VR_DEDUCOES, VR_ICMS
// and VR_FRETE accept zero, VR_FRETE accepts -7 as well, yet a null VR_FRETE is still reported.
TEST_F(ValidaCampo, NumerosEValoresQuePodemSerZero) {
    const auto I = TipoCampo::Inteiro, F = TipoCampo::Decimal;
    struct Caso {
        QString campo;
        TipoCampo tipo;
        QVariant valor;
        QString esperado;
    } casos[] = {
        {"QT_N", I, 5, ""},
        {"QT_N", I, 0, "QT_N(R) informado 0: inválido: menor ou igual a zero!"},
        {"QT_N", I, -5, "QT_N(R) valor inteiro deve conter somente dígitos [0..9] sem formatação!"},
        {"VR_N", F, 0.01, ""},
        {"VR_N", F, 0.0, "VR_N(R) informado 0: inválido: menor ou igual a zero!"},
        {"VR_N", F, -1.5,
         "VR_N(R)  informado -1,5: valor deve conter somente dígitos [0..9] e vírgula como separador decimal "
         "(99999999999,99) com até 2 casas decimais."},
        {"VR_N", F, 1e20,
         "VR_N(R)  informado 1E20: valor deve conter somente dígitos [0..9] e vírgula como separador decimal "
         "(99999999999,99) com até 2 casas decimais."},
        {"VR_BC", F, 0.0, ""},
        {"VR_DEDUCOES", F, 0.0, ""},
        {"VR_ICMS", I, 0, ""},
        {"VR_FRETE", F, 0.0, ""},
        {"VR_FRETE", F, -7.0, ""},
        {"VR_FRETE", F, Nulo, "Campo VR_FRETE(R) não informado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.campo + " " + c.valor.toString()).toStdString());
        auto t = TabelaCom({{c.campo, c.tipo, c.valor}});
        EXPECT_EQ(RetornaValidaCampo(s(), *t, c.campo), c.esperado);
    }
}

// Each descriptor of kCatalogoRegras is checked against passing and failing values. For example,
// CD_LISTA's "7,13" is a list of sizes, so 9 characters fail and 13 pass. CD_FAIXA's "10-14" is a
// range with separate minimum and maximum messages. An unreadable size such as "abc", or a CEP
// that cannot be converted, gives the failure message. CD_SEM_REGRA has no descriptor and passes
// anything.
TEST_F(ValidaCampo, RegrasDeTextoEIdentificadores) {
    ASSERT_TRUE(CarregaLeiautesDoTexto(s(), QString::fromUtf8(kCatalogoRegras)));
    struct Caso {
        QString campo;
        QString valor;
        Modo modo;
        QString esperado;
    } casos[] = {
        {"CD_IE", "1234567890179", Campo_, ""},
        {"CD_IE", " 1234567890178 ", Campo_,
         "CD_IE(R) inválido quanto ao teste do DV! - informado: 1234567890178"},
        // One problem at a time in single-field mode, all of them for the whole record.
        {"CD_IE", "12345678901A3", Campo_, "CD_IE(R) esperado somente dígitos - Informado (12345678901A3)!"},
        {"CD_IE", "12345678901A3", Registro,
         "CD_IE(R) esperado somente dígitos - Informado (12345678901A3)!\n"
         "CD_IE(R) inválido quanto ao teste do DV! - informado: 12345678901A3"},
        // "0-N" skips the text rules, not the identifier check.
        {"CD_LIVRE", "ABC1234", Campo_, ""},
        {"CD_LIVRE", "abc", Campo_,
         "CD_LIVRE(R) inválido quanto à formatação básica de caracteres! - informado: abc"},
        {"CD_LISTA", "   ", Campo_, "Campo CD_LISTA(R) não informado!"},
        {"CD_LISTA", "123456789", Campo_,
         "CD_LISTA(R) tamanho inválido (9) não contido na lista de valores possíveis: 7,13"},
        {"CD_LISTA", "1234567890123", Campo_, ""},
        {"CD_FAIXA", "123456789", Campo_,
         "CD_FAIXA(R) tamanho inválido (9) menor que tamanho mínimo esperado (10)! - informado: 123456789"},
        {"CD_FAIXA", "123456789012345", Campo_,
         "CD_FAIXA(R) tamanho inválido (15) maior que tamanho máximo esperado (14)! - informado: "
         "123456789012345"},
        {"CD_FAIXA", "12345678901234", Campo_, ""},
        {"CD_EXATO", "123456", Campo_,
         "CD_EXATO(R) tamanho inválido (6) - esperado (7)! - informado: 123456"},
        {"FL_TIPO", "X", Campo_, "FL_TIPO(R) não contido na lista dos valores esperados: P/L"},
        {"FL_TIPO", "  ", Campo_, "FL_TIPO(R) não contido na lista dos valores esperados: P/L"},
        {"FL_TIPO", "L", Campo_, ""},
        {"NM_NOME", "Ana 2", Campo_,
         "NM_NOME(R) esperado somente caracteres alfabéticos - Informado (Ana 2)!"},
        {"NM_NOME", "Ana Maria", Campo_, ""},
        // A ten-digit CPF gets no check-digit message: the size rule speaks for it.
        {"CD_CPF", "5299822472", Registro,
         "CD_CPF(R) tamanho inválido (10) - esperado (11)! - informado: 5299822472"},
        {"CD_CPF", "52998224724", Campo_,
         "CD_CPF(R) inválido quanto ao teste do DV! - informado: 52998224724"},
        {"CD_CNPJ", "1122233300018", Campo_, ""},
        {"CD_CNPJ", "11222333000182", Campo_,
         "CD_CNPJ(R) inválido quanto ao teste do DV! - informado: 11222333000182"},
        {"CD_UF", "XX", Campo_, "CD_UF(R) inválido: não contido na lista de UF válidas! - informado: XX"},
        {"CD_UF", "ZQ", Campo_, ""},
        {"CD_PLACA", "AB12345", Campo_,
         "CD_PLACA(R) inválido quanto à formatação básica de caracteres! - informado: AB12345"},
        {"CD_CEP", "30130-010", Campo_, ""},
        {"CD_CEP", "ab", Campo_, "CD_CEP(R) - Erro ao tentar validar!"},
        {"CD_TAM_RUIM", "x", Campo_, "CD_TAM_RUIM(R) - Erro ao tentar validar!"},
        {"CD_SEM_REGRA", "qualquer coisa", Campo_, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.campo + " \"" + c.valor + "\"").toStdString());
        auto t = TabelaCom({{c.campo, TipoCampo::Texto, c.valor}});
        // In Registro mode the table still has one field, so the extra messages come from the same
        // field's further rules.
        EXPECT_EQ(RetornaValidaCampo(s(), *t, c.modo == Registro ? "" : c.campo), c.esperado);
    }
    // Loading set CampoIndex from the catalogue, and none of the checks above may change it.
    EXPECT_EQ(s().leiautes.CampoIndex, "CD_IE;CD_EXATO");
}

TEST_F(ValidaCampo, CamposOcultosFalhasEFimDoPercurso) {
    ASSERT_TRUE(CarregaLeiautesDoTexto(s(), QString::fromUtf8(kCatalogoRegras)));
    const auto T = TipoCampo::Texto;

    // A hidden field is skipped, also when named; a name the table lacks cannot be checked.
    auto oculto = TabelaCom({{"CD_EXATO", T, "1"}, {"CD_UF", T, "XX"}});
    // EditaCampo gives access to the table's own field, so setting visivel to false hides CD_EXATO
    // from both named and whole-row checks.
    oculto->EditaCampo("CD_EXATO").visivel = false;
    EXPECT_EQ(RetornaValidaCampo(s(), *oculto, "CD_EXATO"), "");
    EXPECT_EQ(RetornaValidaCampo(s(), *oculto, ""),
              "CD_UF(R) inválido: não contido na lista de UF válidas! - informado: XX");
    // With no such field there is no label, so the message repeats the name in its place.
    EXPECT_EQ(RetornaValidaCampo(s(), *oculto, "NAO_EXISTE"),
              "NAO_EXISTE(NAO_EXISTE) - Erro ao tentar validar!");

    // A failure ends the walk: later fields are not checked, earlier lines stay.
    auto falha = TabelaCom({{"CD_EXATO", T, "1"}, {"CD_CEP", T, "ab"}, {"CD_UF", T, "XX"}});
    // For example, CD_EXATO "1" gives its size line and CD_CEP "ab" gives the failure line. CD_UF
    // "XX" would give a UF line on its own but adds nothing here.
    EXPECT_EQ(RetornaValidaCampo(s(), *falha, ""), "CD_EXATO(R) tamanho inválido (1) - esperado (7)! - "
                                                   "informado: 1\nCD_CEP(R) - Erro ao tentar validar!");

    // Only the ends of the result are trimmed: a trailing blank inside stays.
    auto meio = TabelaCom({{"QT_N", TipoCampo::Inteiro, 0}, {"CD_EXATO", T, "1"}});
    // QT_N has no descriptor in kCatalogoRegras, yet its integer type alone brings the zero rule.
    EXPECT_EQ(RetornaValidaCampo(s(), *meio, ""),
              "QT_N(R) informado 0: inválido: menor ou igual a zero! \n"
              "CD_EXATO(R) tamanho inválido (1) - esperado (7)! - informado: 1");
}

// HaMensagemDeErro returns true and shows the text through ui only when the text is non-empty;
// empty text shows nothing.
TEST_F(ValidaCampo, HaMensagemDeErroSoMostraTextoNaoVazio) {
    EXPECT_FALSE(HaMensagemDeErro(a.ui, ""));
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(HaMensagemDeErro(a.ui, "Campo X(Y) não informado!"));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Campo X(Y) não informado!"});
}

// The layout's numbers: no sign, eleven integer digits.
TEST(LimitesNumericos, SemSinalEOnzeDigitosInteiros) {
    // 99999999999.99 is within the limit but 99999999999.991 exceeds it, so a value just above the
    // two-place maximum already counts as over. NaN and infinity count as Excede. -0.0 is Dentro
    // because it compares equal to zero, while -0.01 is Negativo. For Inteiro, 99999999999 fits
    // but 99999999999.5 exceeds.
    struct {
        TipoCampo tipo;
        double valor;
        LimiteNumero esperado;
    } casos[] = {
        {TipoCampo::Decimal, 0, LimiteNumero::Dentro},
        {TipoCampo::Decimal, 99999999999.99, LimiteNumero::Dentro},
        {TipoCampo::Decimal, 99999999999.991, LimiteNumero::Excede},
        {TipoCampo::Decimal, 1e20, LimiteNumero::Excede},
        {TipoCampo::Decimal, std::numeric_limits<double>::infinity(), LimiteNumero::Excede},
        {TipoCampo::Decimal, std::nan(""), LimiteNumero::Excede},
        {TipoCampo::Decimal, -0.01, LimiteNumero::Negativo},
        {TipoCampo::Decimal, -0.0, LimiteNumero::Dentro},
        {TipoCampo::Inteiro, 99999999999, LimiteNumero::Dentro},
        {TipoCampo::Inteiro, 99999999999.5, LimiteNumero::Excede},
        {TipoCampo::Inteiro, -1, LimiteNumero::Negativo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConfereLimiteNumero(c.tipo, c.valor), c.esperado) << c.valor;
    // The message depends on the kind of limit and the type: the maximum is written with a decimal
    // comma for Decimal, and without one for Inteiro.
    EXPECT_EQ(TextoLimiteNumero(LimiteNumero::Excede, TipoCampo::Decimal),
              "valor excede o máximo do leiaute (99999999999,99)");
    EXPECT_EQ(TextoLimiteNumero(LimiteNumero::Excede, TipoCampo::Inteiro),
              "valor excede o máximo do leiaute (99999999999)");
    EXPECT_EQ(TextoLimiteNumero(LimiteNumero::Negativo, TipoCampo::Decimal),
              "valor negativo: o leiaute não admite sinal");
}
