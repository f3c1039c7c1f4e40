#pragma once
// A generated media read back into three tables (producers, receipts, invoices) and exported whole: the
// three-sheet workbook or one text file per table.

#include "util/erro.h"
#include "viewer/visualizador.h"

#include <QString>

namespace brenvo {

class Sistema;
class Tabela;

// A media that could not be read: missing, damaged, not a media.
class ErroMidiaExportacao : public Erro {
public:
    using Erro::Erro;
};

// The media (a name in "Arquivos_ZIB" or a path) expanded and loaded as the viewer loads it: its
// producers, invoices and daily receipts in v's three tables. Throws ErroMidiaExportacao when the media
// is missing, does not expand, does not parse or is not a media.
void CarregaTabelasDaMidia(Sistema& s, const QString& zib, EstadoVisualizador& v);

enum class FormatoExportacaoMidia { Xlsx, Csv };

// The loaded media out of the system: Xlsx writes the three-sheet workbook to destino; Csv writes into the
// folder destino one file per table, named after the media (nomeMidia without its extension) and the
// table ("_Produtores.csv", "_Recebimentos.csv", "_NotasFiscais.csv"), field names as titles. False when a
// file was not written (the message shown).
bool ExportaMidia(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                  FormatoExportacaoMidia formato, const QString& destino, const QString& nomeMidia);

} // namespace brenvo
