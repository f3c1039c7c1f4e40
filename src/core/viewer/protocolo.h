#pragma once
// The printed protocol of a media: the transmission receipt, or for a media without protocol its summary
// (in the maker's network only), laid out line by line on one report page.

#include "transmission/lista_midias.h"
#include "viewer/pagina_relatorio.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
}

namespace brenvo {

class Interacao;

// The report's running state.
struct EstadoRelatorio {
    double Limp = 1.0;   // current line position from the top, cm
    double Salto = 0.3;  // line step, cm
    double Margem = 1.0; // left margin, cm
    int TF = 8;          // base font size, points
    int Complin = 190;   // characters of the ruler lines
    int Pagina = 0;      // page counter
    bool NovaPagina = true;
};

// What the protocol takes from outside the media.
struct ContextoProtocolo {
    QString tituloAplicacao; // the main window's application title
    QString dominio;         // the computer's network domain
    QDateTime agora;         // the program's clock
};

// The state "Gerar protocolo" starts the report with.
EstadoRelatorio IniciaEstadoProtocolo();

// Adds one line: the colour is accepted and ignored, as every line is black.
void PrintString(PaginaRelatorio& pagina, const QString& texto, const QString& fonte, bool negrito, int cor,
                 int tamanho, double coluna, double linha);
// One step down; the new line position.
double IncVal(EstadoRelatorio& e);

// The page header (title and page number, CNPJ and name, IE, two rulers); the line position after it.
double Cabecalho(EstadoRelatorio& e, PaginaRelatorio& pagina, const TCatalogoXml& catalogo,
                 const QString& titulo);

// The page's lines below the header, the header included.
void ImprimeProtocolo(EstadoRelatorio& e, PaginaRelatorio& pagina, const TCatalogoXml& catalogo,
                      const pugi::xml_document& documento, const ContextoProtocolo& ctx);

// The whole report: the checks before printing (their messages through ui), the status while the page is
// laid out, the page. Empty when the report is given up: a document without content, or a media without
// protocol outside the maker's network.
std::optional<PaginaRelatorio> GeraProtocolo(Interacao& ui, const TCatalogoXml& catalogo,
                                             const pugi::xml_document& documento,
                                             const ContextoProtocolo& ctx);

// A media file read for its protocol: its header record and its document. A document that does not parse
// is left empty (the report then says so).
struct MidiaProtocolo {
    TCatalogoXml catalogo;
    std::shared_ptr<pugi::xml_document> documento;
};

// Expands the ".zib" into a temporary folder (within the media expansion ceiling) and reads it. Throws
// ErroCompressao when it does not expand, ErroCatalogoXml when its header cannot be read.
MidiaProtocolo CarregaProtocoloDeMidia(const QString& zib);

} // namespace brenvo
