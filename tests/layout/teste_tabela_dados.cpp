/*
 * Tests that turn the loaded catalogue into the data table's columns, index and hint rows.
 * PreparaDataSetDados rebuilds cdsDados from the segmento_01 structure and the selected segment's
 * keys, fills cdsHints, and reports a missing or malformed catalogue through the UI.
 * FinalizaColunasDados is then run to adjust the edit masks of date columns. The helpers compare
 * each column against an expected record and list hint rows as name=hint pairs.
 */
#include "ambiente_teste.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "util/erro_conversao.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// A column as the tests compare it.
struct Coluna {
    QString nome;
    TipoCampo tipo;
    int tamanho;
    QString rotulo;
    QString formatoExibicao, formatoEdicao, mascaraEdicao;
    // Compared with larguraExibicao, which takes displayWith and is 0 when the catalogue gives
    // none.
    int largura;
    bool visivel, somenteLeitura;
};

void ConfereColunas(const Tabela& t, const std::vector<Coluna>& esperadas) {
    // The count is asserted first so the loop never reads past the expected vector.
    ASSERT_EQ(t.QuantidadeCampos(), int(esperadas.size()));
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        const Coluna& e = esperadas[i];
        SCOPED_TRACE(e.nome.toStdString());
        EXPECT_EQ(c.Nome(), e.nome);
        EXPECT_EQ(c.Tipo(), e.tipo);
        EXPECT_EQ(c.Tamanho(), e.tamanho);
        EXPECT_EQ(c.rotulo, e.rotulo);
        EXPECT_EQ(c.formatoExibicao, e.formatoExibicao);
        EXPECT_EQ(c.formatoEdicao, e.formatoEdicao);
        EXPECT_EQ(c.mascaraEdicao, e.mascaraEdicao);
        EXPECT_EQ(c.larguraExibicao, e.largura);
        EXPECT_EQ(c.visivel, e.visivel);
        EXPECT_EQ(c.somenteLeitura, e.somenteLeitura);
    }
}

QStringList Hints(Tabela& h) {
    QStringList l;
    // Walks cdsHints from the first row and leaves the cursor at Eof.
    for (h.Primeiro(); !h.Eof(); h.Proximo())
        l << h.Texto("NM_CAMPO") + "=" + h.Texto("DS_HINT");
    return l;
}

// The malformed-catalogue message is this prefix, the specific reason ending in a newline, then
// the suffix.
const QString kMsgErroPrefixo = QStringLiteral("Erro: ");
const QString kMsgErroSufixo = QStringLiteral(
    "Tente novamente!\n\nSe persistir o problema favor comunicar ao responsável pelo email <a definir>");

// Every kind of column; the second segment's keys name fields of segmento_01's structure.
const char* kCatalogoVariado = R"(<?xml version="1.0" encoding="UTF-8"?>
<leiautesKormad30>
  <segmentos><segmento>01 - Brenvo</segmento><segmento>02 - Queijaria</segmento></segmentos>
  <segmento_01>
    <campoChave>CD_LISTA</campoChave>
    <campoIndex>CD_LISTA</campoIndex>
    <estruturaTabela>
      <cd_lista><tipo>C</tipo><descCampo>Lista</descCampo><tamanhosPossiveis>7,13</tamanhosPossiveis>
        <mascaraEdit>999;0;_</mascaraEdit><hint>Ajuda da lista</hint></cd_lista>
      <CD_FAIXA><tipo>N</tipo><tamanhosPossiveis>10-14</tamanhosPossiveis><somenteLeitura>S</somenteLeitura>
        <displayWith>22</displayWith><hint></hint></CD_FAIXA>
      <CD_LIVRE><tipo>CN</tipo><tamanhosPossiveis>0-N</tamanhosPossiveis><campoInvisivel>S</campoInvisivel>
        <mascaraEdit>LLL;0;_</mascaraEdit></CD_LIVRE>
      <CD_ESTRANHO><tipo>X</tipo><descCampo>Nunca</descCampo><hint>Nunca aparece</hint></CD_ESTRANHO>
      <QT_CAIXAS><tipo>I</tipo><descCampo>Caixas</descCampo><mascaraEdit>99</mascaraEdit></QT_CAIXAS>
      <VR_PESO><tipo>F</tipo><mascaraEdit>#,##0.00</mascaraEdit>
        <tipoComponente><tipo>TDBComboBox</tipo><itens><item>1</item></itens></tipoComponente></VR_PESO>
      <DT_FABRICO><tipo>D</tipo><descCampo>Fabrico</descCampo><mascaraEdit>99/99/99;1;_</mascaraEdit></DT_FABRICO>
      <DH_ENTRADA><tipo>DH</tipo><mascaraEdit>!99/99/9999 99:99;1;_</mascaraEdit><hint>Hora</hint></DH_ENTRADA>
      <CD_LISTA><tipo>I</tipo><descCampo>Repetido</descCampo><hint>Repetido</hint></CD_LISTA>
    </estruturaTabela>
  </segmento_01>
  <segmento_02>
    <campoChave>DT_FABRICO</campoChave>
    <campoIndex>DT_FABRICO;CD_FAIXA</campoIndex>
  </segmento_02>
</leiautesKormad30>
)";

} // namespace

// With the built-in copy, preparing and finishing gives four columns, one active index named
// indexChave over CampoIndex and one hint row per field.
TEST(TabelaDados, CopiaEmbutidaDaAsQuatroColunasComRotulosFormatosEIndice) {
    AmbienteTeste a;
    Sistema& s = a.s();
    ASSERT_TRUE(CarregaLeiautes(s));
    Tabela& t = s.dados->cdsDados;
    // A row saved before preparing, so the check on Vazia shows the rebuild leaves the table
    // empty.
    t.Anexa();
    t.DefineTexto("CD_PLACA", "ABC1234");
    t.Grava();

    PreparaDataSetDados(s);
    FinalizaColunasDados(s);

    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(t.Aberta());
    EXPECT_TRUE(t.Vazia());
    const auto T = TipoCampo::Texto;
    // The decimal column gets fixed display and edit formats and no edit mask, whatever
    // mascaraEdit the catalogue gives; the date column keeps the catalogue's mask once finished.
    ConfereColunas(t, {
                          {"CD_PRODUTOR_IE", T, 13, "IE-Produtor", "", "", "", 15, true, false},
                          {"DT_RECEBIMENTO", TipoCampo::Data, 0, "Data de recebimento", "dd/mm/yyyy", "",
                           "!99/99/9999;1;_", 0, true, false},
                          {"QT_LITROS", TipoCampo::Decimal, 0, "Quantidade de litros", "#,###,##0.00",
                           "0.00#####", "", 0, true, false},
                          {"CD_PLACA", T, 7, "Nr.Placa", "", "", "AAA9A99;0;_", 10, true, false},
                      });
    EXPECT_EQ(s.leiautes.CampoChave, "CD_PRODUTOR_IE");
    EXPECT_EQ(s.leiautes.CampoIndex, "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    ASSERT_EQ(t.Indices().size(), 1u);
    EXPECT_EQ(t.IndiceAtivo(), "indexChave");
    EXPECT_EQ(t.CamposIndiceAtivo(), "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    EXPECT_EQ(Hints(s.dados->cdsHints), QStringList({"CD_PRODUTOR_IE=Inscrição do Produtor",
                                                     "DT_RECEBIMENTO=Data de recebimento do produto",
                                                     "QT_LITROS=Quantidade de leite recebida",
                                                     "CD_PLACA=Número da placa do veículo transportador"}));
    // A successful prepare sets this flag and posts the "Concluído" status.
    EXPECT_TRUE(s.ConsiderarProcedimentoDados);
    EXPECT_EQ(a.ui.UltimoStatus(), "Concluído");

    // Rows come back in key order and show the formats of their types.
    s.ConsiderarProcedimentoDados = false;
    // Rows go in out of order; the index on CD_PRODUTOR_IE;DT_RECEBIMENTO returns them by IE, then
    // by date.
    for (const auto& [ie, data, litros] :
         {std::tuple{"2", "02/01/2024", 1234.5}, {"1", "03/01/2024", 7.0}, {"1", "01/01/2024", 0.125}}) {
        t.Anexa();
        t.DefineTexto("CD_PRODUTOR_IE", ie);
        t.DefineTexto("DT_RECEBIMENTO", data);
        t.DefineDecimal("QT_LITROS", litros);
        t.Grava();
    }
    QStringList linhas;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
        linhas << t.TextoExibicao("CD_PRODUTOR_IE") + " " + t.TextoExibicao("DT_RECEBIMENTO") + " " +
                      t.TextoExibicao("QT_LITROS");
    // Decimals use a comma for the fraction and dots for thousands, and 0.125 shows as "0,13", so
    // display rounds to two places.
    EXPECT_EQ(linhas, QStringList({"1 01/01/2024 0,13", "1 03/01/2024 7,00", "2 02/01/2024 1.234,50"}));
}

// Columns for every type in kCatalogoVariado, checked before and after FinalizaColunasDados, with
// segment 02 selected.
TEST(TabelaDados, ColunasPorTipoECamposIncomuns) {
    AmbienteTeste a;
    Sistema& s = a.s();
    ASSERT_TRUE(CarregaLeiautesDoTexto(s, QString::fromUtf8(kCatalogoVariado)));
    // Segment 02's keys name fields taken from segmento_01's structure.
    s.SegmentoSelecionado.Codigo = "02";
    Tabela& t = s.dados->cdsDados;

    PreparaDataSetDados(s);

    const auto T = TipoCampo::Texto;
    // Before the finishing: the builder's formats; the repeated CD_LISTA and the "X" field give nothing.
    const std::vector<Coluna> construidas = {
        {"CD_LISTA", T, 13, "Lista", "", "", "999;0;_", 0, true, false},
        {"CD_FAIXA", T, 14, "", "", "", "", 22, true, true},
        {"CD_LIVRE", T, 0, "", "", "", "LLL;0;_", 0, false, false},
        {"QT_CAIXAS", TipoCampo::Inteiro, 0, "Caixas", "#,###,##0", "0", "", 0, true, false},
        {"VR_PESO", TipoCampo::Decimal, 0, "", "#,###,##0.00", "0.00####", "", 0, true, false},
        {"DT_FABRICO", TipoCampo::Data, 0, "Fabrico", "dd/mm/yyyy", "", "!99/99/9999;1;_", 0, true, false},
        {"DH_ENTRADA", TipoCampo::DataHora, 0, "", "", "", "", 0, true, false},
    };
    ConfereColunas(t, construidas);
    // CD_FAIXA's empty hint, the X field's and the repeated CD_LISTA's give no row, which leaves
    // two.
    EXPECT_EQ(Hints(s.dados->cdsHints), QStringList({"CD_LISTA=Ajuda da lista", "DH_ENTRADA=Hora"}));
    // Keys of the selected segment, structure of segmento_01.
    EXPECT_EQ(s.leiautes.CampoChave, "DT_FABRICO");
    // The active index follows the selected segment's campoIndex.
    EXPECT_EQ(t.CamposIndiceAtivo(), "DT_FABRICO;CD_FAIXA");

    // After finishing, only DT_FABRICO and DH_ENTRADA differ, each taking its catalogue
    // mascaraEdit.
    FinalizaColunasDados(s);
    std::vector<Coluna> finalizadas = construidas;
    finalizadas[4].formatoEdicao = "0.00####";              // VR_PESO has a tipoComponente: untouched
    finalizadas[2].mascaraEdicao = "LLL;0;_";               // hidden: untouched
    finalizadas[5].mascaraEdicao = "99/99/99;1;_";          // a date takes the catalogue's mask
    finalizadas[6].mascaraEdicao = "!99/99/9999 99:99;1;_"; // and so does a date-time
    ConfereColunas(t, finalizadas);

    // A rebuild starts over: hints are not doubled, the keys follow the selected segment.
    s.SegmentoSelecionado.Codigo = "01";
    PreparaDataSetDados(s);
    EXPECT_EQ(Hints(s.dados->cdsHints).size(), 2);
    EXPECT_EQ(t.CamposIndiceAtivo(), "CD_LISTA");
    // The rebuild brings back the builder's date mask, so the finished masks do not survive a new
    // prepare.
    EXPECT_EQ(t.CampoDef("DT_FABRICO").mascaraEdicao, "!99/99/9999;1;_");
}

// A missing catalogue and three malformed ones each give one message and leave cdsDados closed,
// with no fields, indexes or filter.
TEST(TabelaDados, SemCatalogoOuComCatalogoMalFormado) {
    struct Caso {
        const char* nome;
        const char* catalogo; // nullptr: nothing loaded
        QString mensagem;
    } casos[] = {
        {"sem catalogo", nullptr, "Não foi possível resolver o download do arquivo de laiaute!"},
        {"sem segmento_01",
         "<leiautesKormad30><segmento_02><campoIndex>A</campoIndex></segmento_02></leiautesKormad30>",
         kMsgErroPrefixo + "leiaute sem o elemento segmento_01.\n" + kMsgErroSufixo},
        {"sem estruturaTabela", "<leiautesKormad30><segmento_01/></leiautesKormad30>",
         kMsgErroPrefixo + "leiaute sem o elemento segmento_01/estruturaTabela.\n" + kMsgErroSufixo},
        {"sem tipos conhecidos",
         "<leiautesKormad30><segmento_01><estruturaTabela><A><tipo>X</tipo></A></estruturaTabela>"
         "</segmento_01></leiautesKormad30>",
         kMsgErroPrefixo + "leiaute sem campos de tipo conhecido em segmento_01/estruturaTabela.\n" +
             kMsgErroSufixo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteTeste a;
        Sistema& s = a.s();
        // As the media viewer's load leaves it: the catalogue replaced, the segment list untouched.
        if (c.catalogo) s.leiautes.Substitui(CatalogoLeiautes::LeTexto(QString::fromUtf8(c.catalogo)));
        // A filter set beforehand, so the checks show a failed prepare clears it.
        s.dados->cdsDados.DefineFiltro("CD_PLACA='X'");
        s.dados->cdsDados.DefineFiltrada(true);
        a.ui.Status("Preparando...");

        PreparaDataSetDados(s);

        EXPECT_EQ(a.ui.Mensagens(), QStringList{c.mensagem});
        const Tabela& t = s.dados->cdsDados;
        EXPECT_FALSE(t.Aberta());
        EXPECT_EQ(t.QuantidadeCampos(), 0);
        EXPECT_TRUE(t.Indices().empty());
        EXPECT_FALSE(t.Filtrada());
        EXPECT_EQ(t.Filtro(), "");
        // With or without a catalogue, the list holds its single default entry at index 0.
        EXPECT_EQ(s.leiautes.Segmentos.Itens, QStringList{"01 - Brenvo"});
        EXPECT_EQ(s.leiautes.Segmentos.ItemIndex, 0);
        // Only the malformed catalogue clears the status panel.
        EXPECT_EQ(a.ui.UltimoStatus(), c.catalogo ? "" : "Preparando...");
    }
}

// An invalid number in tamanhosPossiveis or displayWith throws ErroConversao out of
// PreparaDataSetDados before cdsDados changes.
TEST(TabelaDados, NumeroInvalidoNoCatalogoParaAntesDeMexerNaTabela) {
    struct Caso {
        const char* campo;
        const char* mensagem;
    } casos[] = {
        {"<CD_A><tipo>C</tipo><tamanhosPossiveis>7-x</tamanhosPossiveis></CD_A>",
         "'x' não é um valor inteiro válido (tamanhosPossiveis \"7-x\" do campo CD_A do leiaute)"},
        {"<CD_A><tipo>C</tipo><displayWith>largo</displayWith></CD_A>",
         "'largo' não é um valor inteiro válido (displayWith do campo CD_A do leiaute)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        AmbienteTeste a;
        Sistema& s = a.s();
        // A good prepare with one saved row gives the state the failing prepare must keep.
        ASSERT_TRUE(CarregaLeiautes(s));
        PreparaDataSetDados(s);
        Tabela& t = s.dados->cdsDados;
        t.Anexa();
        t.DefineTexto("CD_PLACA", "ABC1234");
        t.Grava();

        s.leiautes.Substitui(CatalogoLeiautes::LeTexto(
            QString("<leiautesKormad30><segmento_01><estruturaTabela>%1</estruturaTabela></segmento_01>"
                    "</leiautesKormad30>")
                .arg(c.campo)));
        try {
            PreparaDataSetDados(s);
            ADD_FAILURE() << "sem erro de conversão";
        } catch (const ErroConversao& e) {
            EXPECT_EQ(e.Mensagem(), QString::fromUtf8(c.mensagem));
        }
        // The table keeps what it had.
        EXPECT_EQ(t.QuantidadeCampos(), 4);
        EXPECT_EQ(t.QuantidadeRegistros(), 1);
        EXPECT_EQ(t.Texto("CD_PLACA"), "ABC1234");
        // Updates must not stay frozen after the throw.
        EXPECT_FALSE(t.AtualizacoesCongeladas());
    }
}
