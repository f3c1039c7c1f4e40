// The register form's bar, edit boxes and segment drop-down over the declarant table.

#include "ambiente_teste.h"
#include "declarants/declarantes.h"
#include "declarants/formulario_declarante.h"
#include "declarants/registro_declarantes.h"
#include "util/codificacao.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The register form shown on an empty register, as after the first activation.
void AbreFormulario(AmbienteTeste& a) {
    Sistema& s = a.s();
    // The list is prepared before the page and tab change, so the register tab opens over a table
    // that is already set up.
    PreparaListaDeclarantes(s);
    s.tela.pagina = PaginaPrincipal::Declarantes;
    // ASSERT_TRUE inside a helper that returns void only leaves this helper on failure. The
    // calling test goes on running.
    ASSERT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
}

void Digita(Sistema& s, const QString& nome, const QString& ie, const QString& cnpj, const QString& email) {
    // Every box goes through DigitaCampoDeclarante, the same entry the form uses, so typing is
    // ignored unless the table is inserting or editing.
    DigitaCampoDeclarante(s, "NM_DECLARANTE", nome);
    DigitaCampoDeclarante(s, "CD_IE", ie);
    DigitaCampoDeclarante(s, "CD_CNPJ", cnpj);
    DigitaCampoDeclarante(s, "DS_EMAIL", email);
}

} // namespace

TEST(FormularioDeclarante, InsercaoRecusadaDepoisGravadaNoArquivo) {
    AmbienteTeste a;
    AbreFormulario(a);
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    // On an empty register there is no row, so the bar keeps the delete button off.
    EXPECT_FALSE(RetornaEstadoBarraManutencao(t).excluir);

    // Typing while browsing changes nothing.
    DigitaCampoDeclarante(s, "NM_DECLARANTE", "X");
    EXPECT_FALSE(t.EmEdicao());

    // Insert puts the table into insertion, which turns the save button on.
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    EXPECT_TRUE(RetornaEstadoBarraManutencao(t).gravar);
    Digita(s, "laticinio serra", "0623079040081", "11222333000182", "a@b.com");
    // The name box stores its text upper-cased: "laticinio serra" is kept as "LATICINIO SERRA".
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "LATICINIO SERRA");
    // The CNPJ 11222333000182 fails its check digit, so Save returns false and shows one message
    // listing the fault. The row stays in insertion, the form stays on the register tab, and the
    // file stays empty.
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    EXPECT_EQ(
        a.ui.Mensagens(),
        QStringList{"Favor informar ou corrigir os valores abaixo: \n\nCNPJ inválido pelo cálculo do DV!\n"});
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);
    EXPECT_TRUE(a.Le("Declarantes.txt").isEmpty());

    // Only the last check digit changes, from 2 to 1, which makes the CNPJ valid.
    DigitaCampoDeclarante(s, "CD_CNPJ", "11222333000181");
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    // Neither CNAE nor segment was typed, yet the saved row holds seven zeros and the first
    // segment.
    EXPECT_EQ(t.Texto("CD_CNAE"), "0000000");
    EXPECT_EQ(t.Texto("DS_SEGMENTO"), "01 - Brenvo");
    // The file is decoded from Windows-1252. It has a header with all eight fields and one row
    // whose ID is 1, each line ending in "|\r\n".
    EXPECT_EQ(DeWindows1252(a.Le("Declarantes.txt")),
              "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
              "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n");
    // The system's declarant count follows the save.
    EXPECT_EQ(s.Declarante.Quantidade, 1);
}

TEST(FormularioDeclarante, SegmentoExclusaoECliquesForaDeHora) {
    AmbienteTeste a;
    AbreFormulario(a);
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    ListaSegmentos& seg = s.leiautes.Segmentos;
    // With two segments to choose from, no segment is taken for the new row without a choice.
    seg.Itens = QStringList{"01 - Brenvo", "02 - Outro"};

    // Buttons that do not act in the present state do nothing.
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Excluir));
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Editar));

    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    EXPECT_EQ(seg.ItemIndex, -1); // the new row has no segment yet
    Digita(s, "LATICINIO", "0623079040081", "11222333000181", "a@b.com");
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    EXPECT_TRUE(a.ui.Mensagens().last().endsWith("Segmento não selecionado!\n"));
    EscolheSegmentoDeclarante(s, 1);
    // The list has only indexes 0 and 1, so 9 leaves the earlier choice in place.
    EscolheSegmentoDeclarante(s, 9); // out of range: ignored
    EXPECT_EQ(t.Texto("DS_SEGMENTO"), "02 - Outro");
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    // The code field receives the "02" prefix of the chosen text "02 - Outro".
    EXPECT_EQ(t.Texto("CD_SEGMENTO"), "02");

    // Deleting while inserting drops the new row and asks nothing.
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    // Delete during insertion cancels the new row. The one saved row stays, and no question is
    // asked.
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Excluir));
    EXPECT_FALSE(t.EmEdicao());
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());

    // A delete answered No keeps the row; Yes removes it from the file.
    SincronizaSegmentoDoFormulario(s);
    EXPECT_EQ(seg.ItemIndex, 1);
    // Answers are queued and used in order. Here No makes Delete return false and keeps the row.
    a.ui.respostas.push_back(false);
    EXPECT_FALSE(AcionaBotaoManutencao(s, BotaoManutencao::Excluir));
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    a.ui.respostas.push_back(true);
    // Yes deletes the row, returns to the list tab, empties its lines and rewrites the file with
    // only the header.
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Excluir));
    EXPECT_EQ(t.QuantidadeRegistros(), 0);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_TRUE(s.tela.linhasDeclarantes.isEmpty());
    EXPECT_EQ(DeWindows1252(a.Le("Declarantes.txt")),
              "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n");
}

TEST(FormularioDeclarante, InsercaoGravadaNaoTrocaALinhaSelecionada) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt",
            "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
            "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n");
    ASSERT_TRUE(RecuperaBackupDeclarante(a.s()));
    AbreFormulario(a);
    Sistema& s = a.s();
    // The selected line starts with the IE.
    const QString linha = s.tela.LinhaDeclaranteSelecionada();
    ASSERT_TRUE(linha.startsWith("0623079040081"));

    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    Digita(s, "QUEIJARIA", "0623079040162", "11222333000181", "q@b.com");
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    // Saving a new declarant leaves the list's selection on the line chosen before.
    EXPECT_EQ(s.tela.LinhaDeclaranteSelecionada(), linha);
    // The new row's ID is 2, one above the loaded 1.
    EXPECT_TRUE(DeWindows1252(a.Le("Declarantes.txt")).contains("2|QUEIJARIA|"));

    // An edit of the selected declarant shows in its line at once.
    s.dados->cdsDeclarantes.Localiza("ID", {1});
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Editar));
    DigitaCampoDeclarante(s, "NM_DECLARANTE", "LATICINIO NOVO");
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Gravar));
    EXPECT_TRUE(s.tela.LinhaDeclaranteSelecionada().contains("LATICINIO NOVO"));
}

TEST(FormularioDeclarante, DicasDasCaixas) {
    EXPECT_EQ(RetornaDicaCampoDeclarante("NM_DECLARANTE"), "Informar nome do declarante");
    EXPECT_EQ(RetornaDicaCampoDeclarante("CD_CNPJ"), "Informar o número do CNPJ");
    EXPECT_EQ(RetornaDicaCampoDeclarante("CD_CNAE"), "Informar o código CNAE");
    EXPECT_EQ(RetornaDicaCampoDeclarante("DS_EMAIL"), "Informar endereço de email principal");
    // The IE box has no hint, so its hint is empty.
    EXPECT_EQ(RetornaDicaCampoDeclarante("CD_IE"), "");
}

TEST(FormularioDeclarante, SegmentoPeloCodigoOuPeloTexto) {
    ListaSegmentos seg;
    seg.Itens = {QStringLiteral("01 - Brenvo"), QStringLiteral("02 - Queijo")};
    // A bare code matches the item that starts with it: "02" is found at index 1.
    EXPECT_EQ(ProcuraSegmento(seg, "02"), 1);
    // Surrounding spaces and letter case are ignored when matching the whole text.
    EXPECT_EQ(ProcuraSegmento(seg, " 01 - BRENVO "), 0);
    EXPECT_EQ(ProcuraSegmento(seg, "03"), -1);
    // The description alone, without its code, is not found.
    EXPECT_EQ(ProcuraSegmento(seg, "Queijo"), -1);
}
