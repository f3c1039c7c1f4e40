// The print preview of a page: maximised, at 125 %, showing the one page drawn.

#include "desenho_relatorio.h"
#include "impressao_qt.h"
#include "interacao_roteirizada.h"
#include "previsao_protocolo.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace brenvo;
using brenvo::teste::InteracaoRoteirizada;

// Builds a one-line page and opens its preview through AbrePrevisaoProtocolo with a scripted UI.
TEST(PrevisaoProtocolo, AbreMaximizadaA125PorCentoComAPaginaESalvaEmPdf) {
    PaginaRelatorio pagina;
    pagina.linhas << LinhaRelatorio{
        QStringLiteral("PROTOCOLO - Página 1"), QStringLiteral("Arial"), 9, true, 1.0, 1.37};
    QTemporaryDir pasta;
    InteracaoRoteirizada ui;
    // The name without its extension: the save adds it.
    ui.arquivos.push_back(pasta.filePath(QStringLiteral("protocolo")));
    bool vista = false;
    // A zero-delay timer fires once the event loop runs, which is inside the modal dialog's own
    // loop. The lambda therefore inspects the open dialog and must close it for the call to
    // return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialogo = qobject_cast<QPrintPreviewDialog*>(modal);
        QPrintPreviewWidget* previa = dialogo ? dialogo->findChild<QPrintPreviewWidget*>() : nullptr;
        // Without a preview the test records a failure and closes whatever modal is open, so the
        // run does not hang.
        if (!previa) {
            ADD_FAILURE() << "a prévia não abriu";
            if (modal) modal->close();
            return;
        }
        vista = true;
        EXPECT_TRUE(dialogo->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(previa->zoomMode(), QPrintPreviewWidget::CustomZoom);
        EXPECT_DOUBLE_EQ(previa->zoomFactor(), 1.25);
        EXPECT_EQ(previa->pageCount(), 1);
        EXPECT_EQ(previa->orientation(), QPageLayout::Portrait);
        // Triggers the toolbar's PDF action, whose save takes its name from ui.arquivos; reject
        // then closes the dialog.
        for (QAction* a : dialogo->findChild<QToolBar*>()->actions())
            if (a->text() == QLatin1String("Adobe Acrobat (PDF)")) a->trigger();
        dialogo->reject();
    });
    AbrePrevisaoProtocolo(nullptr, pagina, &ui);
    // vista shows that the checks above ran against the real dialog and not only through the
    // failure path.
    EXPECT_TRUE(vista);
    QFile pdf(pasta.filePath(QStringLiteral("protocolo.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Checks only the PDF signature at the start of the saved file.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    EXPECT_TRUE(ui.Mensagens().isEmpty());
}

// FonteRelatorio must resolve the page's font names to metric-compatible free families, keeping
// size and weight.
TEST(FonteRelatorio, FontesDaPaginaViramSuasGemeasLivres) {
    struct Caso {
        const char* nome;
        const char* familia;
    };
    for (const Caso& c : {Caso{"Arial", "Liberation Sans"}, Caso{"Courier New", "Liberation Mono"}}) {
        const QFont f = FonteRelatorio(QString::fromUtf8(c.nome), 9, true);
        // The family the system resolves, not only the one asked for: the face must be installed.
        EXPECT_EQ(QFontInfo(f).family(), QString::fromUtf8(c.familia)) << c.nome;
        EXPECT_EQ(QFontInfo(f).pointSize(), 9);
        EXPECT_TRUE(QFontInfo(f).bold());
    }
}
