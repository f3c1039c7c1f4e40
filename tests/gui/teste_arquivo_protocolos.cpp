// The window "Arquivo de protocolos", reached from the media page, offscreen, on a small archive.

#include "ambiente_teste.h"
#include "arquivo_protocolos_exemplo.h"
#include "identificadores_exemplo.h"
#include "layout/carga_leiautes.h"
#include "sistema/configuracao.h"
#include "tfarquivoprotocolos.h"
#include "tfprincipal.h"
#include "tfvisualizador.h"
#include "util/digestos.h"
#include "util/texto.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Returns the cell texts of one grid row, left to right, so that a whole row can be compared with
// one expected list.
QStringList Linha(const QTableWidget* grade, int linha) {
    QStringList r;
    for (int c = 0; c < grade->columnCount(); ++c)
        r << grade->item(linha, c)->text();
    return r;
}

} // namespace

TEST(JanelaArquivoProtocolos, ArquivoVazioSoDizQueNaoHaMidias) {
    AmbienteTeste a;
    // Built with an empty archive list: only the empty label shows, the grid has no rows and the
    // open button stays disabled.
    gui::TfArquivoProtocolos j(a.s(), {});
    EXPECT_FALSE(j.findChild<QLabel*>("lblVazio")->isHidden());
    EXPECT_EQ(j.findChild<QLabel*>("lblVazio")->text(), QStringLiteral("Nenhuma mídia arquivada."));
    EXPECT_EQ(j.findChild<QTableWidget*>("GradeArquivo")->rowCount(), 0);
    EXPECT_FALSE(j.findChild<QPushButton*>("btAbrirMidia")->isEnabled());
}

// From the media page: the main window's declarant comes preselected; a period keeps its media; a row
// clicked enables the buttons; "Abrir mídia" shows that media in the viewer.
TEST(JanelaArquivoProtocolos, FiltraEAbreAMidiaNoVisualizador) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kUmDeclarante);
    a.s().ambiente.rede = true;
    gui::TfPrincipal w(a.s());
    w.Ativa();
    // The current import is the MD5 of the trimmed selected declarant line, so the media page
    // opens directly.
    a.s().CONFIG.GravaTexto(kSecaoParametros, "ImportacaoAtual",
                            GeraMD5Texto(TrimDelphi(a.s().tela.LinhaDeclaranteSelecionada())));
    ASSERT_NO_FATAL_FAILURE(LancaArquivoExemplo(a));
    // The viewer finds its layouts loaded, as after an import.
    CarregaLeiautes(a.s());
    // Index 2 is the media page; EspelhaEstado pushes the state into the widgets before the button
    // is looked up.
    w.findChild<QTabWidget*>("pgcPrincipal")->setCurrentIndex(2);
    w.EspelhaEstado();
    auto* botao = w.findChild<QPushButton*>("btArquivoProtocolos");
    ASSERT_TRUE(botao);

    // conferida keeps the archive window's checks to a single timer tick; a non-empty
    // xmlNoVisualizador means the viewer was seen and closed.
    bool conferida = false;
    QString xmlNoVisualizador;
    QTimer vigia;
    // The click on the button below blocks in the archive window's modal loop, so every check runs
    // from this 20 ms timer, which inspects whichever modal window is active.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* v = qobject_cast<gui::TfVisualizador*>(modal)) {
            // Closed once its load is over and the listing shown: the load lets events through.
            if (v->findChild<QPlainTextEdit*>("mmTexto")->toPlainText().isEmpty()) return;
            xmlNoVisualizador = v->findChild<QPlainTextEdit*>("mmXml")->toPlainText();
            v->accept();
            return;
        }
        auto* j = qobject_cast<gui::TfArquivoProtocolos*>(modal);
        if (!j) return;
        // After the checks, later ticks only wait, and accept the archive window once the viewer
        // has been read and closed; that returns control to the blocking click.
        if (conferida) {
            if (!xmlNoVisualizador.isEmpty()) j->accept();
            return;
        }
        conferida = true;
        auto* declarante = j->findChild<QComboBox*>("cbDeclarante");
        auto* periodo = j->findChild<QComboBox*>("cbPeriodo");
        auto* grade = j->findChild<QTableWidget*>("GradeArquivo");
        auto* abrir = j->findChild<QPushButton*>("btAbrirMidia");
        EXPECT_EQ(declarante->currentText(), "0623079040081 - LATICINIO SERRA");
        EXPECT_EQ(declarante->count(), 3);
        EXPECT_TRUE(j->findChild<QLabel*>("lblVazio")->isHidden());
        EXPECT_EQ(grade->rowCount(), 2);
        // Period index 2 is "02/2024"; choosing it leaves one of the two rows.
        ASSERT_EQ(periodo->itemText(2), "02/2024");
        periodo->setCurrentIndex(2);
        ASSERT_EQ(grade->rowCount(), 1);
        EXPECT_EQ(Linha(grade, 0), (QStringList{"0623079040081", "LATICINIO SERRA", "02/2024", "2024000222",
                                                "BRV_P_01_0623079040081_202402.zib", "Sim"}));
        // No row is selected yet, so the open button is still disabled.
        EXPECT_FALSE(abrir->isEnabled());
        // A click at the centre of the cell in column 3 selects the row, which enables the open,
        // PDF and reprint buttons.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grade->visualItemRect(grade->item(0, 3)).center());
        EXPECT_TRUE(abrir->isEnabled());
        EXPECT_TRUE(j->findChild<QPushButton*>("btAbrirPdf")->isEnabled());
        EXPECT_TRUE(j->findChild<QPushButton*>("btReimprimir")->isEnabled());
        // Clicked once this handler has returned: the viewer runs its own loop.
        QMetaObject::invokeMethod(abrir, &QPushButton::click, Qt::QueuedConnection);
    });
    vigia.start(20);
    QTest::mouseClick(botao, Qt::LeftButton);
    // Reached only after the archive window has closed, so the timer is no longer needed.
    vigia.stop();
    EXPECT_TRUE(conferida);
    EXPECT_TRUE(xmlNoVisualizador.contains("<nomeEnvio>BRV_P_01_0623079040081_202402.xml</nomeEnvio>"))
        << xmlNoVisualizador.toStdString();
    // Nothing went through the scripted user's message boxes during the whole run.
    EXPECT_TRUE(a.ui.Mensagens().isEmpty()) << a.ui.Mensagens().join('\n').toStdString();
}
