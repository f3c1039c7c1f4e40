#pragma once
// Draws a report page that the core laid out: on a printer, in the print preview, or into a PDF file.
// Positions are centimetres from the paper's edges, so the paper is used whole (no printer margins).

#include "viewer/pagina_relatorio.h"

#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace brenvo {

class Interacao;

// The free font with the same metrics as the named one ("Arial" -> Liberation Sans, "Courier New" ->
// Liberation Mono), at the size and weight given.
QFont FonteRelatorio(const QString& nome, int tamanho, bool negrito);

// A4 portrait, no margins.
void ConfiguraPapel(QPagedPaintDevice& dispositivo);
void ConfiguraPapel(QPrinter& impressora);

// Draws the page's lines with a painter already open on the device.
void DesenhaPagina(QPainter& pintor, const PaginaRelatorio& pagina);

// Sends the page to the printer (already set up by ConfiguraPapel). False when the printer cannot start.
bool ImprimePagina(QPrinter& impressora, const PaginaRelatorio& pagina);

// The page as a PDF document, written whole or not at all: an earlier file at caminho stays as it was
// when the write fails. Throws ErroGravacao.
void SalvaPaginaPdf(const PaginaRelatorio& pagina, const QString& caminho);

// The save of the preview's "Adobe Acrobat (PDF)": asks the file name, saves, tells a failure. False when
// cancelled or not saved.
bool SalvaPaginaPdfComo(Interacao& ui, const PaginaRelatorio& pagina);

} // namespace brenvo
