#include "previsao_protocolo.h"

#include "desenho_relatorio.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace brenvo {

void AbrePrevisaoProtocolo(QWidget* pai, const PaginaRelatorio& pagina) {
    QPrinter impressora(QPrinter::HighResolution);
    ConfiguraPapel(impressora);
    QPrintPreviewDialog previsao(&impressora, pai);
    QObject::connect(&previsao, &QPrintPreviewDialog::paintRequested, &previsao,
                     [&pagina](QPrinter* destino) { ImprimePagina(*destino, pagina); });
    if (QPrintPreviewWidget* vista = previsao.findChild<QPrintPreviewWidget*>()) {
        vista->setZoomMode(QPrintPreviewWidget::CustomZoom);
        vista->setZoomFactor(pagina.zoomPrevisao / 100.0);
    }
    previsao.setWindowState(previsao.windowState() | Qt::WindowMaximized);
    previsao.exec();
}

} // namespace brenvo
