// The main window driven through its widgets, offscreen, with the scripted user: the widgets must
// forward to the core's operations and mirror what they leave.

#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "declarants/registro_declarantes.h"
#include "estilo_abas.h"
#include "identificadores_exemplo.h"
#include "interacao_qt.h"
#include "tfprincipal.h"
#include "util/codificacao.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Looks the widget up by object name among every descendant of the window. A miss is recorded as a
// non-fatal failure that carries the name, and the null pointer is still returned, so the test
// goes on until the pointer is used.
template <class T> T* Filho(QWidget& janela, const char* nome) {
    T* w = janela.findChild<T*>(QLatin1String(nome));
    EXPECT_TRUE(w) << nome;
    return w;
}

// Types into an edit box as a user does: what was there is replaced.
void Digita(QWidget& janela, const char* caixa, const QString& texto) {
    // The old text is cleared with a real Delete key after selectAll, and the new text arrives as
    // key events. Whatever the edit does to typed input, such as the upper-casing checked after
    // the name is typed, therefore runs as it would for a user.
    auto* e = Filho<QLineEdit>(janela, caixa);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, texto);
}

// Every bar button is looked up as a QToolButton. QAbstractButton::click does nothing on a
// disabled button, which the tests rely on when they click buttons that have nothing to act on.
void Clica(QWidget& janela, const char* botao) {
    Filho<QToolButton>(janela, botao)->click();
}

// The register holds one declarant and the network counts as present, so that the pages show.
void ComUmDeclarante(AmbienteTeste& a) {
    a.Grava("Declarantes.txt", kUmDeclarante);
    // With the network flag set, Ativa can end as Concluida; the test that clears it expects
    // SemConexao and hidden pages instead.
    a.s().ambiente.rede = true;
}

} // namespace

TEST(Principal, PartidaCriaPastasTituloLegendaEMostraPaginasAoAtivar) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    gui::TfPrincipal janela(a.s());
    // Building the window alone sets the application name, before any activation.
    EXPECT_EQ(QCoreApplication::applicationName(), "1.0.0.1 - ß - Brenvo - QOR-ZQ");
    EXPECT_EQ(janela.windowTitle(),
              "1.0.0.1 - ß - Brenvo - QOR-ZQ (" + QDir::toNativeSeparators(a.s().DirCorrente) + ")");
    EXPECT_TRUE(QFileInfo(a.Caminho("Arquivos_ZIB")).isDir());
    EXPECT_TRUE(QFileInfo(a.Caminho("Exemplos")).isDir());
    auto* paginas = Filho<QTabWidget>(janela, "pgcPrincipal");
    // The pages stay hidden after construction; only Ativa shows them.
    EXPECT_TRUE(paginas->isHidden());

    EXPECT_EQ(janela.Ativa(), ResultadoAtivacao::Concluida);
    EXPECT_FALSE(paginas->isHidden());
    auto* lista = Filho<QListWidget>(janela, "lbxDeclarantes");
    ASSERT_EQ(lista->count(), 1);
    // The list line holds fixed-width columns padded with blanks, so only the outer blanks are
    // trimmed before comparing.
    EXPECT_EQ(lista->item(0)->text().trimmed(), "0623079040081  1        01             LATICINIO SERRA");
    EXPECT_EQ(lista->currentRow(), 0);
    EXPECT_EQ(Filho<QLabel>(janela, "lblDeclaranteSelecionado")->text(),
              "ID 1_0623079040081_01_LATICINIO SERRA (01 - Brenvo)");
    EXPECT_EQ(Filho<QLabel>(janela, "lblRede")->text(), "Disponível");
    // The owner-drawn tabs.
    EXPECT_TRUE(qobject_cast<gui::EstiloAbas*>(paginas->tabBar()->style()));
}

TEST(Principal, SemConexaoMostraMensagemEMantemPaginasOcultas) {
    AmbienteTeste a;
    a.s().ambiente.rede = false;
    gui::TfPrincipal janela(a.s());
    // Without a network, activation stops with exactly one message, the help text, and leaves the
    // pages hidden.
    EXPECT_EQ(janela.Ativa(), ResultadoAtivacao::SemConexao);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemSemConexaoAjuda()});
    EXPECT_TRUE(Filho<QTabWidget>(janela, "pgcPrincipal")->isHidden());
    EXPECT_EQ(Filho<QLabel>(janela, "lblRede")->text(), "Não disponível");
}

TEST(Principal, CadastroRecusadoIncluidoEExcluidoPelasJanelas) {
    AmbienteTeste a;
    a.s().ambiente.rede = true;
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    // First use: the message, then the register form.
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemPrimeiroUso()});
    auto* abas = Filho<QTabWidget>(janela, "pgcDeclarantes");
    EXPECT_EQ(abas->currentIndex(), 1);
    auto* nome = Filho<QLineEdit>(janela, "edtNomeDeclarante");
    // The form stays read-only until Inserir or Editar opens it.
    EXPECT_TRUE(nome->isReadOnly());
    a.ui.Limpa();

    Clica(janela, "btnInserir");
    EXPECT_FALSE(nome->isReadOnly());
    Digita(janela, "edtNomeDeclarante", "laticinio serra");
    EXPECT_EQ(nome->text(), "LATICINIO SERRA");
    Digita(janela, "edtInscricaoEstadual", "0623079040081");
    // This CNPJ differs from the valid one typed later only in its last digit, so the check-digit
    // test refuses it.
    Digita(janela, "edtCnpj", "11222333000182");
    Digita(janela, "edtEmail", "a@b.com");
    Clica(janela, "btnGravar");
    EXPECT_EQ(
        a.ui.Mensagens(),
        QStringList{"Favor informar ou corrigir os valores abaixo: \n\nCNPJ inválido pelo cálculo do DV!\n"});
    // The form stays open with what was typed; leaving it is refused the same way.
    EXPECT_EQ(abas->currentIndex(), 1);
    EXPECT_EQ(Filho<QLineEdit>(janela, "edtCnpj")->text(), "11222333000182");
    EXPECT_FALSE(nome->isReadOnly());
    // Trying to leave a form with a refused record shows the same message again, which brings the
    // count to 2, and the tab stays at 1.
    abas->setCurrentIndex(0);
    EXPECT_EQ(abas->currentIndex(), 1);
    EXPECT_EQ(a.ui.Mensagens().size(), 2);

    Digita(janela, "edtCnpj", "11222333000181");
    Clica(janela, "btnGravar");
    // No new message and a read-only form again mean the record was written.
    EXPECT_EQ(a.ui.Mensagens().size(), 2);
    EXPECT_TRUE(nome->isReadOnly());
    EXPECT_TRUE(
        DeWindows1252(a.Le("Declarantes.txt")).contains("|LATICINIO SERRA|11222333000181|0623079040081|"));
    abas->setCurrentIndex(0);
    EXPECT_EQ(abas->currentIndex(), 0);
    auto* lista = Filho<QListWidget>(janela, "lbxDeclarantes");
    ASSERT_EQ(lista->count(), 1);
    EXPECT_TRUE(lista->item(0)->text().startsWith("0623079040081  1"));

    // Delete: No keeps it, Yes removes it from the list and the file.
    abas->setCurrentIndex(1);
    // Scripted answers are queued in order; false answers the delete confirmation with No.
    a.ui.respostas.push_back(false);
    Clica(janela, "btnExcluir");
    EXPECT_EQ(a.ui.Perguntas(), QStringList{"Confirma exclusão do registro deste declarante?"});
    EXPECT_EQ(abas->currentIndex(), 1);
    a.ui.respostas.push_back(true);
    Clica(janela, "btnExcluir");
    // A confirmed delete returns to the list tab, empties the list and the file, and ends with a
    // success message.
    EXPECT_EQ(abas->currentIndex(), 0);
    EXPECT_EQ(lista->count(), 0);
    EXPECT_FALSE(DeWindows1252(a.Le("Declarantes.txt")).contains("LATICINIO"));
    EXPECT_TRUE(a.ui.Mensagens().last().contains(" excluído com sucesso!"));

    // Nothing to act on: the bar's buttons are off, a click on a disabled one does nothing.
    abas->setCurrentIndex(1);
    EXPECT_FALSE(Filho<QToolButton>(janela, "btnExcluir")->isEnabled());
    EXPECT_FALSE(Filho<QToolButton>(janela, "btnGravar")->isEnabled());
}

TEST(Principal, PreparacaoAntesDaImportacaoMostraMensagemEVolta) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    auto* paginas = Filho<QTabWidget>(janela, "pgcPrincipal");
    paginas->setCurrentIndex(1);
    // The Preparação page is refused before any import: one message, then the main pages and the
    // declarant tabs go back to index 0, and the screen state records the Declarantes page.
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemListaProdutoresVazia()});
    EXPECT_EQ(paginas->currentIndex(), 0);
    EXPECT_EQ(Filho<QTabWidget>(janela, "pgcDeclarantes")->currentIndex(), 0);
    EXPECT_EQ(a.s().tela.pagina, PaginaPrincipal::Declarantes);
}

TEST(Principal, NovaEmpresaComEdicaoPendenteERefrescoEntreMensagens) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    auto* nova = janela.findChild<QAction*>("acCadastrarNovaEmpresa");
    ASSERT_TRUE(nova);
    // The first trigger opens an empty form; the second, while that form is still in insertion, is
    // refused with the pending-edit message.
    nova->trigger();
    EXPECT_EQ(Filho<QTabWidget>(janela, "pgcDeclarantes")->currentIndex(), 1);
    EXPECT_EQ(Filho<QLineEdit>(janela, "edtNomeDeclarante")->text(), "");
    nova->trigger();
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Há uma manutenção de dados do declarante em andamento!\n"
                                            "Clique OK para finalizar antes de abrir um novo registro."});

    // The refresh keeps the list's hint; while the window is active an emptied list gets the
    // register's hint.
    a.s().tela.linhasDeclarantes.clear();
    // The list's lines are cleared directly in the screen state. While the window is not active,
    // the refresh keeps the list hint in the status label.
    janela.AtualizaEntreMensagens();
    EXPECT_EQ(Filho<QListWidget>(janela, "lbxDeclarantes")->toolTip(), kDicaListaDeclarantes);
    EXPECT_EQ(Filho<QLabel>(janela, "lblStatusLista")->text(), kDicaListaDeclarantes);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Once the window is active, the same refresh replaces the hint with the prompt to register a
    // declarant.
    janela.AtualizaEntreMensagens();
    EXPECT_EQ(Filho<QLabel>(janela, "lblStatusLista")->text(), kStatusCadastreDeclarante);
}

TEST(Principal, TeclasEnterEEscapeForaDaGrade) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    Filho<QTabWidget>(janela, "pgcDeclarantes")->setCurrentIndex(1);
    Clica(janela, "btnEditar");
    auto* nome = Filho<QLineEdit>(janela, "edtNomeDeclarante");
    nome->setFocus();
    ASSERT_TRUE(nome->hasFocus());
    // Focusing an open edit puts its hint on the status line and paints its base yellow (FF FF
    // 7D).
    EXPECT_EQ(a.ui.UltimoStatus(), "Informar nome do declarante");
    EXPECT_EQ(nome->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x7D));
    // Enter acts like Tab and moves to the IE box; leaving the name box removes the yellow and
    // clears the status.
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_TRUE(Filho<QLineEdit>(janela, "edtInscricaoEstadual")->hasFocus());
    EXPECT_NE(nome->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x7D));
    EXPECT_EQ(a.ui.UltimoStatus(), "");

    // Escape switches the receipt filter off.
    Tabela& d = a.s().dados->cdsDados;
    // The filter is set straight on the receipts table. Escape sent to whatever has focus, outside
    // any grid, must still switch it off.
    d.DefineFiltro("CD_PRODUTOR_IE LIKE '%1%'");
    d.DefineFiltrada(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.Filtrada());
}

TEST(Principal, FechamentoGravaModoESelecao) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    {
        gui::TfPrincipal janela(a.s());
        janela.Ativa();
        // The second button of the mode group selects production mode at once.
        janela.findChild<QWidget*>("rgModo")->findChildren<QAbstractButton*>()[1]->click();
        EXPECT_EQ(a.s().ModoOperacional, moModoOperacionalProducao);
        // The import button opens the source-file dialog; cancelled, it leaves the declarant positioned.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        janela.findChild<QToolButton*>("btnImportar")->click();
        EXPECT_EQ(a.s().slEstagios.last(), "Selecao Arquivo-Fonte Cancelada - 12-A");
        // The inner block destroys the window before the settings are read, so what closing writes
        // is in place for the checks below.
        janela.close();
    }
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoParametros, "IndexModoOperacao"), "1");
    // Nothing was imported: no declarant was selected to store.
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoParametros, "Selecionada"), "");
}

TEST(Principal, CliquesForaDeHoraNaoQuebramAJanela) {
    AmbienteTeste a;
    a.s().ambiente.rede = true;
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    auto* abas = Filho<QTabWidget>(janela, "pgcDeclarantes");
    auto* lista = Filho<QListWidget>(janela, "lbxDeclarantes");
    abas->setCurrentIndex(0);
    a.ui.Limpa();

    // An empty register: the import button refuses before the dialog and opens the form.
    Filho<QToolButton>(janela, "btnImportar")->click();
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Tabela de dados de Declarantes vazia."));
    EXPECT_EQ(abas->currentIndex(), 1);
    // Each bar button is clicked with no record to act on; the table must stay at zero records
    // after every click.
    for (const char* b : {"btnExcluir", "btnEditar", "btnGravar", "btnCancelar"}) {
        Clica(janela, b);
        EXPECT_EQ(a.s().dados->cdsDeclarantes.QuantidadeRegistros(), 0) << b;
    }

    // Delete while inserting drops the new row; delete while editing asks and removes.
    Clica(janela, "btnInserir");
    // Excluir during an insertion only drops the new row, with no question asked.
    Clica(janela, "btnExcluir");
    EXPECT_FALSE(a.s().dados->cdsDeclarantes.EmEdicao());
    a.Grava("Declarantes.txt", kUmDeclarante);
    // The register is rewritten on disk and reloaded so that the list shows one declarant again.
    RecuperaBackupDeclarante(a.s());
    abas->setCurrentIndex(0);
    ASSERT_EQ(lista->count(), 1);
    abas->setCurrentIndex(1);
    Clica(janela, "btnEditar");
    Digita(janela, "edtEmail", "x@y.com");
    // Deleting during an edit asks first; this queued Yes lets it remove the record and return to
    // the list tab.
    a.ui.respostas.push_back(true);
    Clica(janela, "btnExcluir");
    EXPECT_EQ(lista->count(), 0);
    EXPECT_EQ(abas->currentIndex(), 0);

    // Escape and Enter with nothing to act on.
    QTest::keyClick(lista, Qt::Key_Escape);
    QTest::keyClick(lista, Qt::Key_Return);
    // Escape and Enter on an empty list must leave the window enabled.
    EXPECT_TRUE(janela.isEnabled());
}

TEST(Principal, CaixasPadraoEmPortuguesETituloInteiro) {
    // The Qt translations are loaded so that the standard buttons of the message and input boxes
    // read in Portuguese.
    ASSERT_TRUE(gui::CarregaTraducoesQt(*QCoreApplication::instance()));
    gui::InteracaoQt ui;
    QStringList textos;
    // The lambda collects the button texts of the current modal box, removes the & mnemonic marks
    // and sorts them, so the comparison ignores order. It returns the box so the caller can send
    // its Escape there.
    const auto botoes = [&textos] {
        textos.clear();
        QWidget* caixa = QApplication::activeModalWidget();
        for (auto* b : caixa->findChildren<QAbstractButton*>())
            textos << b->text().remove('&');
        textos.sort();
        return caixa;
    };
    QTimer::singleShot(0, [&] { QTest::keyClick(botoes(), Qt::Key_Escape); });
    // Escape on the question box counts as No, so Pergunta returns false.
    EXPECT_FALSE(ui.Pergunta("Pergunta", "Confirma?"));
    EXPECT_EQ(textos, (QStringList{"Não", "Sim"}));

    // The filter's input box: its buttons, and room for its whole caption.
    int largura = 0, minima = 0;
    QTimer::singleShot(0, [&] {
        QWidget* caixa = botoes();
        largura = caixa->fontMetrics().horizontalAdvance(caixa->windowTitle());
        minima = caixa->minimumWidth();
        QTest::keyClick(caixa, Qt::Key_Escape);
    });
    QString valor = "ABC1234";
    // PedeTexto returns false when cancelled with Escape.
    EXPECT_FALSE(ui.PedeTexto("Pesquisa de Nr.Placa", "Informe conteúdo para: Nr.Placa", valor));
    EXPECT_EQ(textos, (QStringList{"Cancelar", "OK"}));
    // The box's minimum width must exceed the pixel width of its title, so the whole caption fits.
    EXPECT_GT(minima, largura);
}

TEST(Principal, CadastroSoEditavelAposInserirOuEditarEGradeDeixaOTab) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    gui::TfPrincipal janela(a.s());
    janela.Ativa();
    Filho<QTabWidget>(janela, "pgcDeclarantes")->setCurrentIndex(1);
    auto* email = Filho<QLineEdit>(janela, "edtEmail");
    // Read-only fields are painted with the palette's disabled Window color.
    const QColor cinza = QPalette().color(QPalette::Disabled, QPalette::Window);
    EXPECT_TRUE(email->isReadOnly());
    EXPECT_EQ(email->palette().color(QPalette::Base), cinza);
    auto* editar = Filho<QToolButton>(janela, "btnEditar");
    EXPECT_TRUE(editar->text().contains("Editar"));
    EXPECT_TRUE(editar->toolTip().startsWith("Editar os dados do declarante"));
    editar->click();
    EXPECT_FALSE(email->isReadOnly());
    EXPECT_NE(email->palette().color(QPalette::Base), cinza);
    // Cancel closes the edit and paints the field grey again.
    Clica(janela, "btnCancelar");
    EXPECT_EQ(email->palette().color(QPalette::Base), cinza);

    // Tab leaves the data grid for the next control.
    auto* grade = janela.findChild<QTableView*>("gradeDados");
    ASSERT_TRUE(grade);
    // With tab key navigation off, Tab moves from the grid to the next control instead of the next
    // cell.
    EXPECT_FALSE(grade->tabKeyNavigation());
}

TEST(Principal, FecharGravaEdicaoPendenteDoCadastro) {
    AmbienteTeste a;
    ComUmDeclarante(a);
    {
        gui::TfPrincipal janela(a.s());
        janela.Ativa();
        Filho<QTabWidget>(janela, "pgcDeclarantes")->setCurrentIndex(1);
        Clica(janela, "btnEditar");
        Digita(janela, "edtEmail", "novo@serra.com");
        // Closing with an edit still open writes it to the register without asking and without any
        // message.
        janela.close();
    }
    EXPECT_TRUE(DeWindows1252(a.Le("Declarantes.txt")).toLower().contains("|novo@serra.com|"));
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
}
