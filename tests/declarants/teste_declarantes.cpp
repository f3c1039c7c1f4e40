// Declarant validations, list, selection and tabs over the main window's state.

#include "ambiente_teste.h"
#include "base/estagios.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIe = QStringLiteral("0623079040081");
const QString kCnpj = QStringLiteral("11222333000181");

// A register of three declarants (IDs 1, 2, 123456789), loaded as at start and listed.
void CarregaTres(AmbienteTeste& a) {
    a.Grava("Declarantes.txt",
            "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
            "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n"
            "2|QUEIJARIA VALE|11222333000181|0623079040162|c@d.com|0000000|01|01 - Brenvo|\r\n"
            "123456789|GRANDE|11222333000181|0623079040243||0000000|01||\r\n");
    ASSERT_TRUE(RecuperaBackupDeclarante(a.s()));
}

// A row in edit holding the values, for the validations.
void EditaCom(Tabela& t, const QString& nome, const QString& cnpj, const QString& ie, const QString& email) {
    t.Anexa();
    t.DefineTexto("NM_DECLARANTE", nome);
    t.DefineTexto("CD_CNPJ", cnpj);
    t.DefineTexto("CD_IE", ie);
    t.DefineTexto("DS_EMAIL", email);
}

} // namespace

TEST(Declarantes, ValidacaoCompleta) {
    const struct {
        QString nome, cnpj, ie, email, esperado;
    } casos[] = {
        {"LATICINIO", kCnpj, kIe, "a@b.com", ""},
        {"LATICINIO", kCnpj, "0000000000000", "a@b.com", ""},
        {"LATICINIO", "00000000000000", kIe, "a@b.com", ""},
        {"LATICINIO", "11111111111111", "1111111111111", "a@b.com",
         "Inscrição inválida: dígitos replicados (1111111111111)!\nCNPJ inválido: dígitos replicados "
         "(11111111111111)!\n"},
        {"LATICINIO", "11.222.333/0001", "06230790400A1", "",
         "Inscrição deve conter somente dígitos [0..9]!\n"
         "CNPJ deve conter somente dígitos [0..9]!\n"
         "Email não informado!\n"},
        {"LATICINIO", kCnpj, "0623079040082", " a@b ",
         "Inscrição inválida pelo cálculo do DV!\n"
         "Formato de email inválido ( a@b )\n"},
        {"BBBBaaaa    Z", kCnpj, kIe, "a@b.com",
         "Sequência replicada para a Letra <B> no nome do declarante\n"
         "Sequência replicada para a Letra <a> no nome do declarante\n"},
        {"", "", "", "",
         "Campo <Nome do declarante> não informado!\nCampo <CNPJ> não informado!\n"
         "Campo <Inscrição Estadual> não informado!\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome.toStdString() + " " + c.ie.toStdString());
        AmbienteTeste a;
        Sistema& s = a.s();
        Tabela& t = s.dados->cdsDeclarantes;
        s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
        s.ConsiderarProcedimentoDados = true;
        EditaCom(t, c.nome, c.cnpj, c.ie, c.email);
        EXPECT_EQ(ValidaDadosDeclarante(s), c.esperado);
        // The window is given back and the panel cleared, whatever the outcome.
        EXPECT_TRUE(s.tela.janelaHabilitada);
        EXPECT_EQ(a.ui.UltimoStatus(), "");
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(t.Texto("DS_SEGMENTO"), "01 - Brenvo");
        }
    }
}

TEST(Declarantes, SegmentoNasDuasValidacoes) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    EditaCom(t, "LATICINIO  SERRA    X", kCnpj, kIe, "a@b.com");

    // Not on the register form, or editing off: no checking at all.
    EXPECT_EQ(ValidaDadosDeclarante(s), "");
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    EXPECT_EQ(ValidaDadosDeclarante(s), "");
    s.ConsiderarProcedimentoDados = true;

    // Two entries, none selected.
    ListaSegmentos& seg = s.leiautes.Segmentos;
    seg.Itens = QStringList({"01 - Brenvo", "02 - Outro"});
    seg.ItemIndex = -1;
    EXPECT_EQ(ValidaDadosDeclarante(s), "Segmento não selecionado!\n");
    // Four blanks in a row count only in the basic validation, once per blank of its alphabet.
    const QString blanco = "Sequência replicada para a Letra < > no nome do declarante\n";
    EXPECT_EQ(ValidacaoBasicaDeclarante(s, t),
              blanco + blanco + blanco + blanco + "Segmento não selecionado\n");
    seg.ItemIndex = 1;
    EXPECT_EQ(ValidaDadosDeclarante(s), "Segmento não informado!\n");
    t.DefineTexto("DS_SEGMENTO", "02 - Outro");
    EXPECT_EQ(ValidaDadosDeclarante(s), "");
    EXPECT_EQ(t.Texto("CD_SEGMENTO"), "02");
    EXPECT_EQ(s.SegmentoSelecionado.Descricao, "02 - Outro");

    // No entries: the basic validation says so, then gives the list its default.
    seg.Itens.clear();
    seg.ItemIndex = -1;
    t.DefineTexto("NM_DECLARANTE", "LATICINIO");
    t.DefineTexto("CD_CNPJ", "11222333000182");
    EXPECT_EQ(
        ValidacaoBasicaDeclarante(s, t),
        "Item do segmento (01 - Brenvo) não selecionado para este Declarante!\nSegmento não selecionado\n");
    EXPECT_EQ(seg.Itens, QStringList{"01 - Brenvo"});
    EXPECT_EQ(seg.ItemIndex, 0);
    EXPECT_EQ(ValidacaoBasicaDeclarante(s, t), "CNPJ inválido no cadastro do Declarante!\n");
}

TEST(Declarantes, ListaEPosicaoGuardada) {
    AmbienteTeste a;
    Sistema& s = a.s();
    CarregaTres(a);
    const QString linhaGrande =
        QStringLiteral("0623079040243  12345678901             GRANDE") + QString(64, ' ');
    ASSERT_EQ(linhaGrande.size(), 109);

    // No position saved: nothing selected, so LocalizaRegistroDeclarante takes the first line.
    GeraListaDeclarantes(s);
    ASSERT_EQ(s.tela.linhasDeclarantes.size(), 3);
    EXPECT_EQ(s.tela.linhasDeclarantes[0], linhaGrande);
    EXPECT_EQ(s.tela.linhasDeclarantes[1].left(44), "0623079040162  2        01             QUEIJ");
    EXPECT_EQ(s.slEmpresasJaCadastradas, QStringList({"0623079040243", "0623079040162", "0623079040081"}));
    EXPECT_EQ(s.tela.indiceDeclarante, 0);
    // A nine-digit ID is read as its first eight: no row is found, the caption is cleared.
    EXPECT_EQ(RetornaIdLinhaDeclarante(linhaGrande), 12345678);
    EXPECT_EQ(s.tela.captionDeclaranteSelecionado, "");
    EXPECT_EQ(s.CONFIG.LeInteiro("KORMAD30_PARAMETROS", "PosListEmp", -1), 0);
    EXPECT_FALSE(s.ConsiderarProcedimentoDados);

    // The stage marks of making a line current, after the per-period names' own.
    QStringList marcas;
    for (const QString& l : s.slEstagios)
        marcas << l.mid(kFormPrincipal.size());
    EXPECT_EQ(marcas, QStringList({" Processo - LD-1", " Processo - LD-2", " Processo - LD-3",
                                   " Processo - LD-4", " Processo - LD-6", " Processo - 09",
                                   " Processo - LD-6-A", " Processo - LD-6-B", " Processo - LD-6-C"}));

    // A saved position is selected again; its declarant is current with its caption.
    s.CONFIG.GravaInteiro("KORMAD30_PARAMETROS", "PosListEmp", 2);
    GeraListaDeclarantes(s);
    EXPECT_EQ(s.tela.indiceDeclarante, 2);
    EXPECT_EQ(s.dados->cdsDeclarantes.Inteiro("ID"), 1);
    EXPECT_EQ(s.tela.captionDeclaranteSelecionado, "ID 1_0623079040081_01_LATICINIO SERRA (01 - Brenvo)");
    EXPECT_EQ(s.ParametrosCadastro.NM_DECLARANTE, "LATICINIO SERRA");
    s.CONFIG.GravaInteiro("KORMAD30_PARAMETROS", "PosListEmp", 3);
    GeraListaDeclarantes(s);
    EXPECT_EQ(s.tela.indiceDeclarante, 0);
}

TEST(Declarantes, AbasDoCadastro) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;

    // An empty register: the form opens and the list is rebuilt (empty).
    PreparaListaDeclarantes(s);
    s.Declarante.Selecionado = true;
    EXPECT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
    EXPECT_FALSE(s.Declarante.Selecionado);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);

    // Leaving the form posts the pending row: refused, the form stays with the values.
    AcionaBarraManutencao(s);
    t.Anexa();
    t.DefineTexto("NM_DECLARANTE", "LATICINIO SERRA");
    t.DefineTexto("CD_CNPJ", kCnpj);
    t.DefineTexto("CD_IE", kIe);
    a.ui.Limpa();
    EXPECT_FALSE(AlteraAbaDeclarantes(s, AbaDeclarantes::Lista));
    EXPECT_EQ(a.ui.Mensagens(),
              QStringList{"Favor informar ou corrigir os valores abaixo: \n\nEmail não informado!\n"});
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    // Corrected: stored, and the list shows it.
    t.DefineTexto("DS_EMAIL", "a@b.com");
    EXPECT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Lista));
    EXPECT_EQ(s.tela.linhasDeclarantes.size(), 1);
    EXPECT_EQ(s.tela.indiceDeclarante, 0);

    // A new company while a row is being edited is refused with its message.
    t.Edita();
    a.ui.Limpa();
    CadastraNovaEmpresa(s);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Há uma manutenção de dados do declarante em andamento!\n"
                                            "Clique OK para finalizar antes de abrir um novo registro."});
    // Back on the list tab nothing stays pending.
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    EXPECT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Lista));
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);

    // With lines but none selected the form refuses to open.
    s.tela.indiceDeclarante = -1;
    a.ui.Limpa();
    EXPECT_FALSE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Selecione um declarante da lista como referência!"});
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    // With a line selected it opens on that declarant, its segment selected.
    s.tela.indiceDeclarante = 0;
    s.leiautes.Segmentos.ItemIndex = -1;
    EXPECT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
    EXPECT_EQ(s.leiautes.Segmentos.ItemIndex, 0);
    EXPECT_EQ(s.tela.captionDeclaranteSelecionado, "ID 1_0623079040081_01_LATICINIO SERRA (01 - Brenvo)");
    EXPECT_TRUE(s.tela.listaDeclarantesHabilitada);
}

TEST(Declarantes, SelecaoParaOTrabalho) {
    AmbienteTeste a;
    Sistema& s = a.s();
    CarregaTres(a);
    PreparaListaDeclarantes(s);
    s.Periodo.dsAnoMes = "202402";
    s.ModoOperacional = moModoOperacionalProducao;

    s.tela.indiceDeclarante = 1;
    ASSERT_TRUE(SelecionaDeclarante(s));
    EXPECT_TRUE(s.Declarante.Selecionado);
    EXPECT_EQ(s.Declarante.ID, 2);
    EXPECT_EQ(s.Declarante.NM_DECLARANTE, "QUEIJARIA VALE");
    EXPECT_EQ(s.Declarante.DS_EMAIL, "");
    EXPECT_EQ(s.SegmentoSelecionado.Codigo, "01");
    EXPECT_EQ(QDir::fromNativeSeparators(s.Parametros.Arquivo_Zib),
              s.DirCorrente + "Arquivos_ZIB/BRV_P_01_0623079040162_202402.zib");
    EXPECT_TRUE(QFileInfo(s.DirXLS).isDir());
    EXPECT_EQ(s.CONFIG.LeInteiro("KORMAD30_PARAMETROS", "PosListEmp", -1), 1);

    // A declarant the basic validation refuses opens the register form instead.
    s.dados->cdsDeclarantes.Edita();
    s.dados->cdsDeclarantes.DefineTexto("DS_EMAIL", "sem arroba");
    s.dados->cdsDeclarantes.Grava();
    a.ui.Limpa();
    EXPECT_FALSE(SelecionaDeclarante(s));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Formato de email inválido (sem arroba)\n"});
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);
}

TEST(Declarantes, BlocoDoDeclaranteNaListaDeErros) {
    AmbienteTeste a;
    Sistema& s = a.s();
    CarregaTres(a);
    s.dados->cdsDeclarantes.Ultimo(); // ID 1
    s.slErros = QStringList{"Linha 1 ..."};
    PreencheDadosDeclarante(s, a.Caminho("Arquivos_FonteDados/BRV_H_01_0623079040081_202402.xml"));
    EXPECT_EQ(s.slErros, QStringList({"Processado em ...........: 15/03/2024 10:00:00",
                                      "Arquivo-fonte............: BRV_H_01_0623079040081_202402.xml",
                                      "Declarante - Nome........: LATICINIO SERRA",
                                      "Declarante - IE..........: 062307904-0081",
                                      "Declarante - CNPJ........: 11222333/0001-81",
                                      "Declarante - Email.......: a@b.com", "Linha 1 ..."}));
    s.slErros.clear();
    PreencheDadosDeclarante(s, QString());
    EXPECT_EQ(s.slErros.size(), 5);
}

TEST(Declarantes, LinhaDaListaPorIeEPorId) {
    const QStringList linhas = {
        QStringLiteral("0623079040243  12345678901             GRANDE"),
        QStringLiteral("0623079040162  2        01             QUEIJARIA VALE"),
    };
    EXPECT_EQ(RetornaIeLinhaDeclarante(linhas[1]), "0623079040162");
    // The IE as the user types it, in the display format or not.
    EXPECT_EQ(ProcuraLinhaDeclarantePorIe(linhas, "062.307904.01-62"), 1);
    EXPECT_EQ(ProcuraLinhaDeclarantePorIe(linhas, "0623079040243"), 0);
    EXPECT_EQ(ProcuraLinhaDeclarantePorIe(linhas, "0623079040081"), -1);
    EXPECT_EQ(ProcuraLinhaDeclarantePorIe(linhas, ""), -1);
    // A nine-digit ID reads as its first eight.
    EXPECT_EQ(ProcuraLinhaDeclarantePorId(linhas, 2), 1);
    EXPECT_EQ(ProcuraLinhaDeclarantePorId(linhas, 12345678), 0);
    EXPECT_EQ(ProcuraLinhaDeclarantePorId(linhas, 123456789), -1);
}
