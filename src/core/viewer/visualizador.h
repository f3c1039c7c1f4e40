#pragma once
// The media viewer: one generated media loaded into three tables of its own (producers, invoices,
// receipts) and into a fixed-width text listing, with the viewer's grid rules. The window only mirrors
// EstadoVisualizador; every message goes through s.ui.

#include "base/interacao.h"
#include "catalogo/leiautes.h"
#include "data/tabela.h"
#include "layout/carga_leiautes.h"
#include "transmission/lista_midias.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pugi {
class xml_document;
}

namespace brenvo {

class Sistema;

// The scratch copy of the media that the viewer shows, in the application folder.
inline const QString kArquivoTempoImpress = QStringLiteral("TempoImpress.xml");

// The segment of a media: its code and, when the declarant form offers it, its description.
struct TSegmentoMidia {
    bool flSucesso = false;
    QString CdCodigo;    // 2
    QString DsDescricao; // 100
};

enum class PaginaVisualizador { Xml, Texto, Planilhas };

// Column titles of the listing: 0 the fields' labels, 1 the field names.
constexpr int kTitulosDescritivos = 0;
constexpr int kTitulosEstruturais = 1;

// More rows than this (or XML lines) make the viewer slow: the banners say so.
constexpr int kLimiteLinhasVisualizador = 6000;

inline const QString kTextoMuitoGrande = QStringLiteral(
    "Arquivo muito grande para visualização neste ambiente. Resposta de movimentação do cursor "
    "nesta área de dados pode ficar lenta");

// What the viewer shows, for one opening.
struct EstadoVisualizador {
    Tabela cdsProdutoresTempo{QStringLiteral("cdsProdutoresTempo")};
    Tabela cdsNotasFiscaisTempo{QStringLiteral("cdsNotasFiscaisTempo")};
    Tabela cdsDadosTempo{QStringLiteral("cdsDadosTempo")};

    TCatalogoXml CatalogoXmlMidia;
    TSegmentoMidia SegmentoMidia;
    int CamposEstruturais = kTitulosDescritivos;

    // The listing's title line (its only entry) and that line's width.
    QStringList slTitulos;
    int Complin = 0;
    // The text listing, line by line; empty when the media has nothing to list.
    QStringList linhasTexto;

    QString stArquivoSelecionado; // "Mídia selecionada: " + the media's name
    bool paginaTextoVisivel = true;
    bool paginaPlanilhasVisivel = true;
    PaginaVisualizador pagina = PaginaVisualizador::Xml;
    bool muitoGrande = false; // the "muito grande" banners
    // Set when the window is closed while the producers are being read (the reading lets events
    // through): the reading stops at the next producer or invoice, as a confirmed Escape stops it.
    bool fechamentoPedido = false;

    // Where a layout catalogue is fetched from when none is loaded; none by default, and then (or when
    // it brings nothing) the built-in copy serves.
    BaixadorLeiautes baixaLeiautes;
};

// A media file expanded within the media ceiling into a scratch folder and parsed as the viewer parses
// it. Throws ErroCompressao when it does not expand; a document that does not parse comes back empty,
// with the parser's words in erro.
struct DocumentoMidia {
    std::shared_ptr<pugi::xml_document> documento;
    QString erro;
};
DocumentoMidia LeDocumentoMidia(const QString& zib);

// "CamposEstruturais" of CONFIG.ini (0 or 1; anything else 0).
int LeCamposEstruturais(Sistema& s);

// The first activation of the viewer on a parsed media: empties and redefines the tables and fills them
// and the listing (CarregaMidiaGeradaParaDataSetTempo), with the status texts of the opening.
void CarregaVisualizador(Sistema& s, EstadoVisualizador& v, const pugi::xml_document& DocXml);

// Fills the three tables from the media (receipts into DataSet) and, when there is something to list,
// the text listing. Media without movement and media without producers are told and leave the tables
// empty; a receipt that cannot be read is told and the load goes on. Escape asks whether to stop.
void CarregaMidiaGeradaParaDataSetTempo(Sistema& s, EstadoVisualizador& v, Tabela& DataSet,
                                        const pugi::xml_document& DocXml);

// Builds the receipts table's fields from the layout catalogue for a segment (fields before DT_NF) and
// refills the hint table. False, and nothing done, when the code is empty; false when the catalogue
// has no such structure (told).
bool PreparaDataSetDadosTempo(Sistema& s, EstadoVisualizador& v, Tabela& DataSet,
                              const QString& CodSegmentoMidia);

// The segment of a media code, as the declarant form's segment list knows it.
TSegmentoMidia RetornaSegmentoMidia(const ListaSegmentos& segmentos, const QString& CodSegmentoMidia);

// A file the XML page may show: its extension, in lower case, must occur in ".xml"; otherwise
// "Arquivo deve corresponder a um padrão xml!" and false. A missing file still answers true.
bool CarregaXmlNoWebBrowser(Interacao& ui, const QString& arqXml);

// Closing: stores the title style in CONFIG.ini and makes the tables writable again.
void FechaVisualizador(Sistema& s, EstadoVisualizador& v);

// Grid tools of the viewer. "Classificar coluna atual": drops the table's indexes and orders it by the
// column, from its first row.
void ClassificaColunaAtual(Tabela& t, RefCampo coluna);

// Keys the viewer refuses.
void RecusaCtrlDelete(Interacao& ui);
void RecusaDeleteRecebimentos(Interacao& ui);

} // namespace brenvo
