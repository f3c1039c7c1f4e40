#pragma once
// The print preview of a report page: maximised, at the page's first zoom; from it the user prints the
// page or saves it as PDF.

#include "viewer/pagina_relatorio.h"

class QWidget;

namespace brenvo {

class Interacao;

// With ui, the toolbar also saves the page as PDF ("Adobe Acrobat (PDF)"), asking the file through ui.
void AbrePrevisaoProtocolo(QWidget* pai, const PaginaRelatorio& pagina, Interacao* ui = nullptr);

} // namespace brenvo
