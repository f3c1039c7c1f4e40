#pragma once
// The print preview of a report page: maximised, at the page's first zoom; from it the user prints the
// page or saves it as PDF.

#include "viewer/pagina_relatorio.h"

class QWidget;

namespace brenvo {

void AbrePrevisaoProtocolo(QWidget* pai, const PaginaRelatorio& pagina);

} // namespace brenvo
