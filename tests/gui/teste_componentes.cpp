// The pieces every window uses: the table model, the port in windows, the text window.

#include "ambiente_teste.h"
#include "interacao_qt.h"
#include "modelo_tabela.h"
#include "tfvisualizatexto.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Appends and posts one record for each i from de up to ate minus one: ID i, NM "NOME i", VR i *
// 1000.5 (for example 3 gives 3001.5).
void Preenche(Tabela& t, int de, int ate) {
    for (int i = de; i < ate; ++i) {
        t.Anexa();
        t.DefineInteiro("ID", i);
        t.DefineTexto("NM", QStringLiteral("NOME %1").arg(i));
        t.DefineDecimal("VR", i * 1000.5);
        t.Grava();
    }
}

} // namespace

TEST(ModeloTabela, RotulosFormatosOcultosEAvisos) {
    Tabela t("t");
    // ID is hidden, so the model has two columns: column 0 is NM and column 1 is VR.
    t.AdicionaCampo("ID", TipoCampo::Inteiro).visivel = false;
    t.AdicionaCampo("NM", TipoCampo::Texto, 40).rotulo = "Nome";
    Campo& vr = t.AdicionaCampo("VR", TipoCampo::Decimal);
    vr.rotulo = "Valor";
    vr.formatoExibicao = "#,##0.00";
    vr.larguraExibicao = 12;
    t.Abre();
    Preenche(t, 1, 4);

    gui::ModeloTabela m(&t);
    // In Fatal mode the tester checks the model's consistency on every change for as long as it
    // lives.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, gui::ModeloTabela::PapelLarguraExibicao).toInt(), 12);
    // Row 2 holds i = 3, so VR is 3001.5, shown with the #,##0.00 format and Brazilian separators
    // as "3.001,50" and aligned right.
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "3.001,50");
    EXPECT_EQ(m.data(m.index(2, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    // The spies count only the signals emitted from here on.
    QSignalSpy reinicios(&m, &QAbstractItemModel::modelReset);
    QSignalSpy mudancas(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy atual(&m, &gui::ModeloTabela::linhaAtualMudou);

    // A frozen table is heard once, at the resume.
    t.CongelaAtualizacoes();
    // The 100 records appended while frozen stay unseen until the resume, which sends one reset
    // and shows 103 rows.
    Preenche(t, 4, 104);
    EXPECT_EQ(m.rowCount(), 3);
    t.RetomaAtualizacoes();
    EXPECT_EQ(reinicios.count(), 1);
    EXPECT_EQ(m.rowCount(), 103);

    // An edit that keeps the order changes one row.
    t.VaiParaPosicao(1);
    // The record at position 1 has its NM edited; the model reports changed data and shows OUTRO
    // in row 1, column 0, and the current-row signal fires.
    t.Edita();
    t.DefineTexto("NM", "OUTRO");
    t.Grava();
    EXPECT_GE(mudancas.count(), 1);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "OUTRO");
    EXPECT_FALSE(atual.isEmpty());

    // Deleting the current record takes the model from 103 to 102 rows.
    t.Exclui();
    EXPECT_EQ(m.rowCount(), 102);
    t.DefineFiltro("NM LIKE '%NOME 5%'");
    t.DefineFiltrada(true);
    // With the filter on, the model's row count follows the table's filtered record count.
    EXPECT_EQ(m.rowCount(), t.QuantidadeRegistros());

    // Another table, then none.
    Tabela vazia("vazia");
    vazia.AdicionaCampo("X", TipoCampo::Texto, 5);
    // Switching to a table with one field and no records; with nullptr there are no columns and
    // data is invalid.
    m.DefineTabela(&vazia);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 1);
    m.DefineTabela(nullptr);
    EXPECT_EQ(m.columnCount(), 0);
    EXPECT_FALSE(m.data(m.index(0, 0)).isValid());
}

TEST(InteracaoQt, PerguntaComNaoPreSelecionadoEPainel) {
    gui::InteracaoQt ui;
    QMessageBox::StandardButton padrao = QMessageBox::NoButton;
    QString texto;
    bool selecionavel = false;
    // Runs once the question's modal loop has started, reads the box and answers with its default
    // button.
    QTimer::singleShot(0, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(caixa);
        padrao = caixa->standardButton(caixa->defaultButton());
        texto = caixa->text();
        selecionavel = caixa->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        // Enter answers the default.
        caixa->defaultButton()->click();
    });
    // Clicking the default No makes Pergunta return false.
    EXPECT_FALSE(ui.Pergunta("Exclusão", "Confirma exclusão do registro deste declarante?"));
    EXPECT_EQ(padrao, QMessageBox::No);
    EXPECT_EQ(texto, "Confirma exclusão do registro deste declarante?");
    // A command or a path in a question can be copied.
    EXPECT_TRUE(selecionavel);

    // Without an active window the main window's panel and bar are used.
    QLabel painel;
    QProgressBar barra;
    ui.DefineJanelaPrincipal(&painel, &barra);
    // While the status shows this text the wait cursor is set; "Concluído" removes it.
    ui.Status("Gerando lista de declarantes...");
    EXPECT_EQ(painel.text(), "Gerando lista de declarantes...");
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.Status("Concluído");
    EXPECT_FALSE(QApplication::overrideCursor());
    // Progress 5 of 10 shows the bar at 5; 0 of 0 hides it.
    ui.Progresso(5, 10);
    EXPECT_FALSE(barra.isHidden());
    EXPECT_EQ(barra.value(), 5);
    ui.Progresso(0, 0);
    EXPECT_TRUE(barra.isHidden());
    EXPECT_FALSE(ui.EscapePressionado());

    // Escape counts only when it arrives while a loop lets events through, and once.
    QTest::keyClick(&painel, Qt::Key_Escape);
    EXPECT_FALSE(ui.EscapePressionado());
    // A posted Escape waits in the queue until ProcessaEventos dispatches it; the second query is
    // false because the first one consumed it.
    QCoreApplication::postEvent(&painel, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ui.ProcessaEventos();
    EXPECT_TRUE(ui.EscapePressionado());
    EXPECT_FALSE(ui.EscapePressionado());
}

TEST(VisualizaTexto, FonteFixaSomenteLeituraSemQuebraEFecharLimpa) {
    AmbienteTeste a;
    gui::TfVisualizaTexto janela(a.s());
    EXPECT_EQ(janela.windowTitle(), "Visualização Texto");
    auto* memo = janela.findChild<QPlainTextEdit*>("mmTexto");
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());

    // Runs inside the window's own loop: the cursor is at the start, the width is 80% of the
    // screen, then Fechar is clicked.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(memo->textCursor().position(), 0);
        const QRect tela = janela.screen()->geometry();
        EXPECT_EQ(janela.width(), tela.width() * 8 / 10);
        janela.findChild<QWidget*>("btnFechar")->setFocus();
        QMetaObject::invokeMethod(janela.findChild<QObject*>("btnFechar"), "click");
    });
    // Mostra blocks until the window closes, and closing clears the text.
    janela.Mostra(QString(), "linha 1\nlinha 2");
    EXPECT_EQ(janela.Texto(), "");

    // The save item proposes the result file and writes where the dialog says.
    a.s().Declarante.CD_CNPJ = "11222333000181";
    a.s().Declarante.NM_DECLARANTE = "LATICINIO";
    // SalvaConteudo writes to the path queued as the dialog's answer, with ú as a single byte.
    janela.DefineTexto("conteúdo");
    a.ui.arquivos.push_back(a.Caminho("saida.txt"));
    EXPECT_TRUE(janela.SalvaConteudo());
    EXPECT_EQ(a.Le("saida.txt"), QByteArray("conte\xFA"
                                            "do"));
}
