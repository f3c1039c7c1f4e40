/*
 * Shows a modal print preview of one report page on a high-resolution printer whose paper
 * ConfiguraPapel sets. ImprimePagina draws the page each time the dialog asks for painting.
 */
#include "previsao_protocolo.h"

#include "desenho_relatorio.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

namespace brenvo {

void AbrePrevisaoProtocolo(QWidget* pai, const PaginaRelatorio& pagina, Interacao* ui) {
    QPrinter impressora(QPrinter::HighResolution);
    ConfiguraPapel(impressora);
    QPrintPreviewDialog previsao(&impressora, pai);
    QObject::connect(&previsao, &QPrintPreviewDialog::paintRequested, &previsao,
                     [&pagina](QPrinter* destino) { ImprimePagina(*destino, pagina); });
    // The preview widget and the toolbar are looked up among the dialog's children; when either is
    // absent, its zoom or PDF step is skipped.
    if (QPrintPreviewWidget* vista = previsao.findChild<QPrintPreviewWidget*>()) {
        vista->setZoomMode(QPrintPreviewWidget::CustomZoom);
        // zoomPrevisao is a percentage: 100 gives a factor of 1.0.
        vista->setZoomFactor(pagina.zoomPrevisao / 100.0);
    }
    QToolBar* barra = previsao.findChild<QToolBar*>();
    if (ui && barra) {
        QAction* pdf = barra->addAction(QStringLiteral("Adobe Acrobat (PDF)"));
        QObject::connect(pdf, &QAction::triggered, &previsao,
                         [ui, &pagina] { SalvaPaginaPdfComo(*ui, pagina); });
    }
    // The whole screen also where no window manager maximises it.
    if (QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
        previsao.setGeometry(tela->availableGeometry());
    previsao.setWindowState(previsao.windowState() | Qt::WindowMaximized);
    previsao.exec();
}

} // namespace brenvo
