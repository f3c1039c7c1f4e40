#pragma once
// The viewer's text listing: the media's header as label lines, the receipts in fixed-width columns and
// the hints of the layout's fields; and a row of a table as a label/value list.

#include "data/tabela.h"

#include <QString>

namespace pugi {
class xml_document;
}

namespace brenvo {

class Sistema;
struct EstadoVisualizador;

// Writes the listing of the loaded tables into v.linhasTexto and shows the "Texto" page.
void GeraVisaoTextoDados(Sistema& s, EstadoVisualizador& v, const pugi::xml_document& DocXml);

// The title line of the listing for the table's visible fields, in the style v.CamposEstruturais,
// stored as the only entry of v.slTitulos; answers its length.
int RetornaComprimentoColunasTitulos(EstadoVisualizador& v, const Tabela& DataSet);

// The value line of the table's row at posicao (the current row when -1), in the title line's columns.
QString RetornaColunasDeValores(const EstadoVisualizador& v, const Tabela& DataSet, int posicao = -1);

// The current row as a label/value list ("Exibir a linha em formato texto").
QString FormataComoTexto(const Tabela& t);

} // namespace brenvo
