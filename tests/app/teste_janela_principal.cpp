// The main window's rules without a window: creation, activation, page changes, close, timers and the
// per-message refresh.

#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "util/texto.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Two declarants share one CNPJ but have different IE values; rows are pipe-separated, end in a
// pipe and CRLF, and follow a header row. Tests compare Declarantes.txt with these exact bytes to
// show the register was not rewritten.
const QByteArray kDoisDeclarantes =
    "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
    "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n"
    "2|QUEIJARIA VALE|11222333000181|0623079040162|c@d.com|0000000|01|01 - Brenvo|\r\n";

// A workspace as the window leaves it after its creation; connected unless told otherwise.
void Cria(AmbienteTeste& a, bool rede = true) {
    // The `rede` flag is the connectivity that activation and the network timer read; with it
    // false, activation returns SemConexao.
    a.s().ambiente.rede = rede;
    CriaJanelaPrincipal(a.s());
}

// One producer row, as an import leaves the producer table.
void UmProdutor(Sistema& s) {
    // Only the producer table is filled, which is enough for the move to the Preparacao page to
    // pass its check that the table is not empty.
    Tabela& p = s.dados->cdsProdutores;
    p.Anexa();
    p.DefineTexto("CD_PRODUTOR_IE", "0010012345678");
    p.DefineTexto("CD_PRODUTOR_CPF", "12345678909");
    p.DefineTexto("NM_PRODUTOR", "JOSE DA SILVA");
    p.Grava();
}

} // namespace

// Creation makes the folders, loads both declarants, reads mode 1 as production, starts on the
// list tab with the pages hidden until activation, and takes Hoje from the environment's clock.
TEST(JanelaPrincipal, CriacaoCarregaCadastroEModo) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nIndexModoOperacao=1\r\n");
    Cria(a);
    Sistema& s = a.s();
    for (const char* pasta : {"Exemplos", "Arquivos_FonteDados", "Arquivos_ZIB", "Arquivos_BIN"})
        EXPECT_TRUE(QFileInfo(a.Caminho(pasta)).isDir()) << pasta;
    EXPECT_EQ(s.Declarante.Quantidade, 2);
    EXPECT_EQ(s.tela.indiceModo, moModoOperacionalProducao);
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_FALSE(s.tela.paginasVisiveis);
    EXPECT_EQ(s.Parametros.Hoje, a.agora);
    // The caption ends with the folder passed, in parentheses.
    EXPECT_EQ(RetornaLegendaJanelaPrincipal("/opt/brenvo/"), "1.0.0.1 - ß - Brenvo - QOR-ZQ (/opt/brenvo/)");
}

TEST(JanelaPrincipal, AtivacaoComDeclarantes) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    a.Grava(ArquivoLeiautesXml, "<copia baixada/>");
    a.Grava(ArquivoLeiautesZib, "zib");
    Cria(a);
    Sistema& s = a.s();
    s.slErros << "de uma importação anterior";

    // A connected activation shows the pages, fills one list row per declarant, clears the errors
    // left by an earlier import, selects the segment from the declarants' DS_SEGMENTO, deletes
    // both layout files, records today in DataComunicado and ends with the status "Concluído".
    EXPECT_EQ(AtivaJanelaPrincipal(s), ResultadoAtivacao::Concluida);
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(s.tela.paginasVisiveis);
    EXPECT_TRUE(s.tela.redeDisponivel);
    EXPECT_EQ(s.tela.textoRede, "Disponível");
    EXPECT_EQ(s.tela.linhasDeclarantes.size(), 2);
    EXPECT_EQ(s.tela.statusListaDeclarantes, kDicaListaDeclarantes);
    EXPECT_TRUE(s.tela.listaDeclarantesHabilitada);
    EXPECT_TRUE(s.tela.seletorModoHabilitado);
    EXPECT_TRUE(s.slErros.isEmpty());
    EXPECT_EQ(s.leiautes.Segmentos.Selecionado(), "01 - Brenvo");
    EXPECT_FALSE(QFileInfo::exists(a.Caminho(ArquivoLeiautesXml)));
    EXPECT_FALSE(QFileInfo::exists(a.Caminho(ArquivoLeiautesZib)));
    EXPECT_EQ(a.ui.UltimoStatus(), "Concluído");
    EXPECT_EQ(s.CONFIG.LeData(kSecaoParametros, "DataComunicado"), a.agora.date());
    EXPECT_FALSE(s.ConsiderarProcedimentoDados);
}

TEST(JanelaPrincipal, AtivacaoSemConexaoMantemPaginasOcultas) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    Cria(a, false);
    // Without a network, activation stops after one help message: the pages stay hidden and the
    // list is not filled.
    EXPECT_EQ(AtivaJanelaPrincipal(a.s()), ResultadoAtivacao::SemConexao);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemSemConexaoAjuda()});
    EXPECT_FALSE(a.s().tela.paginasVisiveis);
    EXPECT_TRUE(a.s().tela.linhasDeclarantes.isEmpty());
    EXPECT_EQ(a.s().tela.textoRede, "Não disponível");
}

TEST(JanelaPrincipal, PrimeiroUsoAbreCadastro) {
    AmbienteTeste a;
    Cria(a);
    EXPECT_EQ(AtivaJanelaPrincipal(a.s()), ResultadoAtivacao::Concluida);
    // With no Declarantes.txt, the first-use message switches to the register tab, and activation
    // goes on to show the pages.
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemPrimeiroUso()});
    EXPECT_EQ(a.s().tela.abaDeclarantes, AbaDeclarantes::Cadastro);
    EXPECT_EQ(a.s().tela.statusListaDeclarantes, kStatusCadastreDeclarante);
    // The steps after the first-use message still run.
    EXPECT_TRUE(a.s().tela.paginasVisiveis);
}

TEST(JanelaPrincipal, EspacoNoCaminhoEncerra) {
    QTemporaryDir raiz;
    InteracaoRoteirizada ui;
    Ambiente amb;
    amb.rede = true;
    // The workspace folder's name contains spaces, and the network is set as available; the
    // message shows DirCorrente with native separators.
    const auto criado = CriaSistema(ui, raiz.filePath("pasta com espaco"), amb);
    Sistema& s = *criado;
    CriaJanelaPrincipal(s);
    EXPECT_EQ(AtivaJanelaPrincipal(s), ResultadoAtivacao::Encerrar);
    EXPECT_EQ(ui.Mensagens(), QStringList{MensagemCaminhoComEspaco(QDir::toNativeSeparators(s.DirCorrente))});
}

TEST(JanelaPrincipal, PaginaPreparacaoAntesDaImportacaoVolta) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    Cria(a);
    Sistema& s = a.s();
    AtivaJanelaPrincipal(s);
    a.ui.Limpa();

    // An empty producer table refuses Preparacao with a message and leaves the page, the tab and
    // the status as they were.
    EXPECT_FALSE(AlteraPaginaPrincipal(s, PaginaPrincipal::Preparacao));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemListaProdutoresVazia()});
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_EQ(a.ui.UltimoStatus(), "");
}

TEST(JanelaPrincipal, PaginaPreparacaoConfereDigestoDaUltimaImportacao) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    Cria(a);
    Sistema& s = a.s();
    AtivaJanelaPrincipal(s);
    UmProdutor(s);
    // The import stored the digest of the line selected then.
    s.CONFIG.GravaTexto(kSecaoParametros, "ImportacaoAtual",
                        GeraMD5Texto(TrimDelphi(s.tela.LinhaDeclaranteSelecionada())));
    a.ui.Limpa();

    EXPECT_TRUE(AlteraPaginaPrincipal(s, PaginaPrincipal::Preparacao));
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(s.tela.painelPerfilVisivel);

    // Moving to Midias hides the profile panel and sets the media-list status.
    EXPECT_TRUE(AlteraPaginaPrincipal(s, PaginaPrincipal::Midias));
    EXPECT_FALSE(s.tela.painelPerfilVisivel);
    EXPECT_EQ(a.ui.UltimoStatus(), kStatusListaMidias);

    EXPECT_TRUE(AlteraPaginaPrincipal(s, PaginaPrincipal::Declarantes));
    // Row 1 is the second declarant, whose line differs from the imported one's, so its digest no
    // longer matches ImportacaoAtual.
    ClicaLinhaDeclarante(s, 1);
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    s.DeclaranteConfirmado = true;
    // Another declarant than the imported one: OK leads back to the list, as the message says.
    EXPECT_FALSE(AlteraPaginaPrincipal(s, PaginaPrincipal::Preparacao));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemNovoDeclaranteSelecionado()});
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_FALSE(s.DeclaranteConfirmado);

    // Nor is the other declarant's month generated under it: the same message, nothing written.
    s.tela.pagina = PaginaPrincipal::Preparacao;
    a.ui.Limpa();
    // GeraMidiaDaJanela runs the same digest check, so it refuses, returns to the declarant page
    // and leaves Arquivos_ZIB empty.
    EXPECT_FALSE(GeraMidiaDaJanela(s));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemNovoDeclaranteSelecionado()});
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_TRUE(QDir(a.Caminho("Arquivos_ZIB")).isEmpty());
}

TEST(JanelaPrincipal, SairDoCadastroComEdicaoRecusadaNaoMudaDePagina) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    Cria(a);
    Sistema& s = a.s();
    AtivaJanelaPrincipal(s);
    ASSERT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
    AcionaBarraManutencao(s);
    Tabela& t = s.dados->cdsDeclarantes;
    t.Edita();
    t.DefineTexto("CD_CNPJ", "11222333000182");
    a.ui.Limpa();

    // The CNPJ edit fails validation, so the page change is refused and the edit stays open with
    // the value typed, for the user to correct.
    EXPECT_FALSE(AlteraPaginaPrincipal(s, PaginaPrincipal::Preparacao));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Favor informar ou corrigir os valores abaixo: \n\n"));
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);
    EXPECT_TRUE(t.EmEdicao());
    EXPECT_EQ(t.Texto("CD_CNPJ"), "11222333000182");
}

TEST(JanelaPrincipal, FechamentoGravaSelecaoModoECadastro) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    a.Grava(kArquivoParametrosVersao, "versao");
    Cria(a);
    Sistema& s = a.s();
    AtivaJanelaPrincipal(s);
    ASSERT_TRUE(SelecionaDeclarante(s));
    // Choosing production is what makes IndexModoOperacao "1" after the close.
    ClicaSeletorModo(s, moModoOperacionalProducao);
    s.dados->cdsDados.DefineFiltro("CD_PRODUTOR_IE LIKE '%1%'");
    s.dados->cdsDados.DefineFiltrada(true);

    // ConsultaFechamento runs before FechaJanelaPrincipal; it saves the selection, segment and
    // mode, clears the data filter and deletes the version parameter file.
    ConsultaFechamento(s);
    FechaJanelaPrincipal(s);
    EXPECT_TRUE(s.tela.fechando);
    EXPECT_EQ(s.CONFIG.LeTexto(kSecaoParametros, "Selecionada"), "11222333000181");
    EXPECT_EQ(s.CONFIG.LeTexto(kSecaoParametros, "Segmento"), "0");
    EXPECT_EQ(s.CONFIG.LeTexto(kSecaoParametros, "IndexModoOperacao"), "1");
    EXPECT_FALSE(s.dados->cdsDados.Filtrada());
    EXPECT_FALSE(QFileInfo::exists(a.Caminho(kArquivoParametrosVersao)));
    // Nothing in the register changed, so it is not written again.
    EXPECT_EQ(s.dados->cdsDeclarantes.ContadorAlteracoes(), 0);
    EXPECT_EQ(a.Le("Declarantes.txt"), kDoisDeclarantes);
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());

    // The refresh stops once the close query ran.
    s.tela.linhasDeclarantes.clear();
    s.tela.statusListaDeclarantes.clear();
    // Once the close query has run, the refresh leaves the status untouched even though the list
    // is empty.
    AtualizaEntreMensagens(s, true);
    EXPECT_EQ(s.tela.statusListaDeclarantes, "");
}

TEST(JanelaPrincipal, FechamentoGravaEdicaoPendenteOuDizQueFoiRecusada) {
    struct Caso {
        const char* campo;
        const char* valor;
        bool aceita;
    };
    // A valid edit left open at close is saved to the file; an invalid one is discarded, after the
    // validation message and a second message saying it was dropped.
    for (const Caso& c : {Caso{"DS_EMAIL", "novo@b.com", true}, Caso{"CD_CNPJ", "11222333000182", false}}) {
        AmbienteTeste a;
        a.Grava("Declarantes.txt", kDoisDeclarantes);
        Cria(a);
        Sistema& s = a.s();
        AtivaJanelaPrincipal(s);
        ASSERT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
        AcionaBarraManutencao(s);
        Tabela& t = s.dados->cdsDeclarantes;
        t.Edita();
        t.DefineTexto(c.campo, c.valor);
        a.ui.Limpa();

        ConsultaFechamento(s);
        EXPECT_FALSE(t.EmEdicao()) << c.campo;
        // The file is decoded from Windows-1252 and compared in lower case, so the check does not
        // depend on the case in which the value is stored.
        EXPECT_EQ(DeWindows1252(a.Le("Declarantes.txt")).toLower().contains(c.valor), c.aceita) << c.campo;
        if (c.aceita) {
            EXPECT_TRUE(a.ui.Mensagens().isEmpty());
        } else {
            ASSERT_EQ(a.ui.Mensagens().size(), 2);
            EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Favor informar ou corrigir os valores abaixo"));
            EXPECT_EQ(a.ui.Mensagens()[1], MensagemEdicaoDeclaranteDescartada());
        }
    }
}

TEST(JanelaPrincipal, AtualizacaoEntreMensagens) {
    AmbienteTeste a;
    Cria(a);
    Sistema& s = a.s();
    s.tela.indiceModo = 1;
    s.tela.abaCadastroVisivel = false;

    // Not active: only the list's hint.
    AtualizaEntreMensagens(s, false);
    EXPECT_EQ(s.ModoOperacional, 0);
    EXPECT_EQ(s.tela.dicaListaDeclarantes, kDicaListaDeclarantes);
    EXPECT_EQ(s.tela.statusListaDeclarantes, "");

    AtualizaEntreMensagens(s, true);
    EXPECT_EQ(s.ModoOperacional, 1);
    EXPECT_EQ(s.tela.statusListaDeclarantes, kStatusCadastreDeclarante);
    EXPECT_TRUE(s.tela.abaCadastroVisivel);
}

TEST(JanelaPrincipal, FechamentoNoturnoGravaDeclarantesAntes) {
    AmbienteTeste a(QDateTime(QDate(2024, 3, 15), QTime(1, 30)));
    a.Grava("Declarantes.txt", kDoisDeclarantes);
    Cria(a);
    Sistema& s = a.s();
    AtivaJanelaPrincipal(s);
    // A declarant posted but not yet written, and an edit left open.
    Tabela& t = s.dados->cdsDeclarantes;
    t.Edita();
    t.DefineTexto("DS_EMAIL", "novo@b.com");
    t.Grava();
    t.Edita();
    t.DefineTexto("DS_EMAIL", "pendente@b.com");

    EXPECT_TRUE(TemporizadorRede(s));
    EXPECT_EQ(s.CONFIG.LeData(kSecaoParametros, "Shoutdown"), QDate(2024, 3, 15));
    const QString gravado = DeWindows1252(a.Le("Declarantes.txt"));
    EXPECT_TRUE(gravado.contains("novo@b.com"));
    EXPECT_FALSE(gravado.contains("pendente@b.com"));

    // Restarted within the hour: the timer only checks the network.
    s.ambiente.rede = false;
    a.agora = QDateTime(QDate(2024, 3, 15), QTime(1, 40));
    // Within the same hour, the timer does not close again and only refreshes the network text.
    EXPECT_FALSE(TemporizadorRede(s));
    EXPECT_EQ(s.tela.textoRede, "Não disponível");
}

TEST(JanelaPrincipal, PesquisaDeIeEEscape) {
    AmbienteTeste a;
    Cria(a);
    Sistema& s = a.s();
    Tabela& d = s.dados->cdsDados;
    for (const char* ie : {"0010012000001", "0020034000002", "0'1200000003"}) {
        d.Anexa();
        d.DefineTexto("CD_PRODUTOR_IE", ie);
        d.Grava();
    }
    s.tela.pagina = PaginaPrincipal::Preparacao;
    // The search matches anywhere in the IE: "0012" appears only in the first row. A quote
    // character matches only the third row and does not break the filter expression.
    PesquisaIe(s, "0012");
    EXPECT_EQ(d.QuantidadeRegistros(), 1);
    PesquisaIe(s, "'");
    EXPECT_EQ(d.QuantidadeRegistros(), 1);
    EXPECT_EQ(s.tela.textoPesquisa, "'");

    // Escape with no grid focused clears the search text and brings back all three rows.
    TeclaEscape(s, GradeJanela::Nenhuma);
    EXPECT_EQ(d.QuantidadeRegistros(), 3);
    EXPECT_EQ(s.tela.textoPesquisa, "");

    AlteraVisualizacao(s, 2);
    EXPECT_EQ(s.tela.dicaPreparacao, "Grade de dados de Notas Fiscais");
    EXPECT_EQ(TabelaDaVisualizacao(s, 2), &s.dados->cdsNotasFiscais);
    // Index 2 shows the invoice grid; 7 is not a view, so the current index stays at 2.
    AlteraVisualizacao(s, 7);
    EXPECT_EQ(s.tela.indiceVisualizacao, 2);
}

TEST(JanelaPrincipal, EnterNaGrade) {
    // The window's rule, then the data grid's on where it left the selection.
    const struct {
        CelulaGrade de;
        int colunas;
        CelulaGrade janela;
        const char* campoAposJanela;
        int linhas;
        CelulaGrade grade;
    } casos[] = {
        {{0, 0}, 6, {0, 1}, "DT_RECEBIMENTO", 3, {0, 2}}, // two columns to the right
        {{0, 5}, 6, {0, 0}, "CD_PRODUTOR_IE", 3, {0, 1}}, // past the last: the first, then the next
        {{1, 2}, 6, {1, 3}, "CD_PLACA", 3, {2, 4}},       // after the plate: next row, column 4
        {{2, 2}, 6, {2, 3}, "CD_PLACA", 3, {2, 4}},       // on the last row the row stays
        {{0, 2}, 4, {0, 3}, "CD_PLACA", 3, {1, 3}},       // a narrower grid: its last column
        {{0, 0}, 0, {0, 0}, "", 0, {0, 0}},               // no columns: nothing moves
    };
    for (const auto& c : casos) {
        // Enter moves one column right, wraps to column 0 past the last, and stays put with no
        // columns. Then the field reached decides the data grid's step: after CD_PLACA it goes to
        // the next row at column 4, for example (1,3) to (2,4). The row is clamped on the last
        // row, and the column to the last column, giving (0,3) to (1,3) with four columns.
        const CelulaGrade j = EnterNaGrade(c.de, c.colunas);
        EXPECT_EQ(j, c.janela) << c.de.linha << "," << c.de.coluna;
        EXPECT_EQ(EnterNaGradeDados(j, c.campoAposJanela, c.linhas, c.colunas), c.grade)
            << c.de.linha << "," << c.de.coluna;
    }
}

TEST(JanelaPrincipal, MenuDaGradeSoNaGradeFocada) {
    AmbienteTeste a;
    Cria(a);
    Sistema& s = a.s();
    Tabela& d = s.dados->cdsDados;
    for (const char* ie : {"0010012000001", "0020034000002"}) {
        d.Anexa();
        d.DefineTexto("CD_PRODUTOR_IE", ie);
        d.Grava();
    }
    s.tela.indiceVisualizacao = 1;
    const int ie = d.IndiceCampo("CD_PRODUTOR_IE");

    // No grid has the focus: nothing happens.
    MenuGradeFiltrar(s, GradeJanela::Nenhuma, ie);
    EXPECT_TRUE(s.tela.itemFiltrarHabilitado);
    EXPECT_TRUE(a.ui.eventos.empty());

    d.Primeiro();
    // The filter value comes from this queued text, so the filter keeps one row, turns the grid
    // silver and swaps which menu item is enabled.
    a.ui.textos.push_back(QString("0020034000002"));
    MenuGradeFiltrar(s, GradeJanela::Dados, ie);
    EXPECT_EQ(d.QuantidadeRegistros(), 1);
    EXPECT_TRUE(s.tela.gradeDadosPrateada);
    EXPECT_FALSE(s.tela.itemFiltrarHabilitado);
    EXPECT_TRUE(s.tela.itemDesfazerFiltroHabilitado);

    // Escape with the grid focused undoes it as the menu item does.
    TeclaEscape(s, GradeJanela::Dados);
    EXPECT_EQ(d.QuantidadeRegistros(), 2);
    EXPECT_FALSE(s.tela.gradeDadosPrateada);
    EXPECT_TRUE(s.tela.itemFiltrarHabilitado);
    EXPECT_FALSE(s.tela.itemDesfazerFiltroHabilitado);

    // A value the column cannot take (a date column) is refused; the grid stays as it was, unfiltered.
    Tabela& n = s.dados->cdsNotasFiscais;
    n.Anexa();
    n.DefineTexto("CD_PRODUTOR_IE", "0010012000001");
    n.DefineData("DT_NF", QDate(2024, 3, 5));
    n.Grava();
    s.tela.indiceVisualizacao = 2;
    a.ui.Limpa();
    a.ui.textos.push_back(QString("05/03/2024"));
    // The date column refuses the typed filter value with a message, leaving the table unfiltered
    // and the menu items unchanged.
    MenuGradeFiltrar(s, GradeJanela::Dados, n.IndiceCampo("DT_NF"));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Filtro não aplicável a esta coluna!"});
    EXPECT_FALSE(n.Filtrada());
    EXPECT_FALSE(s.tela.gradeDadosPrateada);
    EXPECT_TRUE(s.tela.itemFiltrarHabilitado);
    EXPECT_FALSE(s.tela.itemDesfazerFiltroHabilitado);
    s.tela.indiceVisualizacao = 1;

    // A column the table does not have is refused with a message, never an error.
    a.ui.Limpa();
    // Out-of-range column indexes (99 and -1) produce messages, not errors; a valid column sorts
    // on an index named after the column plus "_ASC".
    MenuGradeClassificar(s, GradeJanela::Dados, 99);
    MenuGradeFiltrar(s, GradeJanela::Dados, -1);
    EXPECT_EQ(a.ui.Mensagens(), (QStringList{"Classificação não aplicável a esta coluna!",
                                             "Filtro não aplicável! sem valor no campo"}));
    MenuGradeClassificar(s, GradeJanela::Dados, ie);
    EXPECT_EQ(d.IndiceAtivo(), "CD_PRODUTOR_IE_ASC");
    TeclaExcluirNaGrade(s);
    EXPECT_EQ(a.ui.Mensagens().last(), "Exclusão não permitida com esse recurso!");
}

TEST(JanelaPrincipal, InstanciaUnicaRecusaComMensagem) {
    QTemporaryDir travas;
    Ambiente amb;
    amb.trava = travas.path();
    InteracaoRoteirizada ui;
    bool recusada = true;
    auto primeira = IniciaInstanciaUnica("/opt/a/brenvo", amb, ui, &recusada);
    EXPECT_TRUE(primeira);
    EXPECT_FALSE(recusada);
    // IniciaInstanciaUnica applies the same bare-name lock and shows the refusal message itself.
    auto segunda = IniciaInstanciaUnica("/opt/b/brenvo", amb, ui, &recusada);
    EXPECT_FALSE(segunda);
    EXPECT_TRUE(recusada);
    EXPECT_EQ(ui.Mensagens(), QStringList{"Já existe uma instância desta aplicação brenvo em uso!"});
}

// The window's workspace: a second window on it gets the single-instance message, a command holding it
// its own; a workspace whose lock cannot be made opens without it.
TEST(JanelaPrincipal, PastaDeTrabalhoDaJanela) {
    QTemporaryDir pasta;
    InteracaoRoteirizada ui;
    bool recusada = true;
    {
        auto janela = ReservaPastaDaJanela(pasta.path(), "/opt/a/brenvo", ui, &recusada);
        EXPECT_TRUE(janela);
        EXPECT_FALSE(recusada);
        // A second window on the same workspace gets the single-instance message.
        EXPECT_FALSE(ReservaPastaDaJanela(pasta.path(), "/opt/b/brenvo", ui, &recusada));
        EXPECT_TRUE(recusada);
        EXPECT_EQ(ui.Mensagens(), QStringList{"Já existe uma instância desta aplicação brenvo em uso!"});
    }
    ui.Limpa();
    {
        const ReservaPasta comando = ReservaPastaTrabalho(pasta.path(), DonoPasta::Comando);
        ASSERT_TRUE(comando.trava);
        // A command holding the folder makes the window get a message naming the folder instead.
        EXPECT_FALSE(ReservaPastaDaJanela(pasta.path(), "/opt/a/brenvo", ui, &recusada));
        EXPECT_TRUE(recusada);
        EXPECT_EQ(ui.Mensagens(), QStringList{MensagemPastaRecusadaAJanela(pasta.path())});
    }
    ui.Limpa();
    ASSERT_TRUE(QFile::remove(QDir(pasta.path()).filePath(kArquivoTravaPasta)));
    ASSERT_TRUE(QDir(pasta.path()).mkdir(kArquivoTravaPasta));
    // With a directory where the lock file goes, the lock cannot be made: the call returns false,
    // but `recusada` stays false and nothing is shown, so the caller opens without a lock.
    EXPECT_FALSE(ReservaPastaDaJanela(pasta.path(), "/opt/a/brenvo", ui, &recusada));
    EXPECT_FALSE(recusada);
    EXPECT_TRUE(ui.Mensagens().isEmpty());
}

TEST(DigestoTexto, Md5EmHexadecimalMaiusculo) {
    EXPECT_EQ(GeraMD5Texto(""), "D41D8CD98F00B204E9800998ECF8427E");
    // The digest is uppercase hex. Each non-ASCII character is hashed as one '?', and a character
    // outside the basic plane, made of two UTF-16 units, also counts as one.
    EXPECT_EQ(GeraMD5Texto("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Outside ASCII each character counts as one "?", also beyond the basic plane.
    EXPECT_EQ(GeraMD5Texto("ação"), GeraMD5Texto("a??o"));
    EXPECT_EQ(GeraMD5Texto(QString::fromUtf8("x\xF0\x9F\x90\x84y")), GeraMD5Texto("x?y"));
}

TEST(JanelaPrincipal, GradeMostraValoresDasNotasComoDinheiro) {
    AmbienteTeste a;
    Cria(a);
    Tabela& n = a.s().dados->cdsNotasFiscais;
    n.Anexa();
    n.DefineTexto("VR_TOTAL_NF", "21761,8");
    n.DefineTexto("VR_MERCADORIA", "8931");
    n.DefineTexto("VR_ICMS", "0");
    n.Grava();
    // The grid's text is money; the value's own text, which files and reports use, stays.
    EXPECT_EQ(n.TextoExibicao("VR_TOTAL_NF"), "21.761,80");
    EXPECT_EQ(n.TextoExibicao("VR_MERCADORIA"), "8.931,00");
    EXPECT_EQ(n.TextoExibicao("VR_ICMS"), "0,00");
    EXPECT_EQ(n.Texto("VR_TOTAL_NF"), "21761,8");
}
