#pragma once
// A generated media read back into three tables (producers, receipts, invoices) and exported whole: the
// three-sheet workbook or one text file per table.

#include "util/erro.h"

#include <QString>

namespace brenvo {

class Sistema;
class Tabela;

// A media that could not be read: missing, damaged, not a media.
class ErroMidiaExportacao : public Erro {
public:
    using Erro::Erro;
};

// The media file: zib as given when it exists, otherwise that name in "Arquivos_ZIB"; empty when neither.
QString LocalizaMidia(const Sistema& s, const QString& zib);

// Expands the media and fills the three tables with its producers, invoices and daily receipts. Their
// fields are those of the working tables (the receipts' as the layout built them), cleared first.
// Children whose name is not a field are skipped; an empty number reads as 0. Throws
// ErroMidiaExportacao; the tables then hold whatever was read.
void CarregaTabelasDaMidia(Sistema& s, const QString& zib, Tabela& produtores, Tabela& recebimentos,
                           Tabela& notas);

enum class FormatoExportacaoMidia { Xlsx, Csv };

// The loaded media out of the system: Xlsx writes the three-sheet workbook to destino; Csv writes into the
// folder destino one file per table, named after the media (nomeMidia without its extension) and the
// table ("_Produtores.csv", "_Recebimentos.csv", "_NotasFiscais.csv"), field names as titles. False when a
// file was not written (the message shown).
bool ExportaMidia(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                  FormatoExportacaoMidia formato, const QString& destino, const QString& nomeMidia);

} // namespace brenvo
