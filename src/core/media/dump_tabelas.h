#pragma once
// Copies of the month's three working tables and the selected declarant in the source formats the
// import reads back: the XML dump (the period's load copy, the example XML file) and the text dump with
// its block of instructions (the example text file). Both only copy: nothing is checked or reported.
//
// Files are written line by line in Windows-1252 with CR LF, replacing any file of that name once
// complete. A file that cannot be created or written stops the writer with ErroGravacao (a
// std::runtime_error) naming the file and the system's reason; the tables are brought back as at a
// normal end and an earlier file of that name stays as it was.

#include <QString>

namespace brenvo {

class Sistema;
class Tabela;

// The XML dump: declarant (the current row of cdsDeclarantes), period, producer register and, for
// every producer with an invoice, his invoices and receipts. Leaves the receipts and invoices
// unfiltered and ordered by IE and date. Every value is escaped in full ("&", "<", ">", quotes), so
// the copy always parses again. Exibir is kept for the callers' sake and does nothing.
void GravarTabelasParaXml(Sistema& s, const QString& nmXmlDestino, bool Exibir = false);

// The text dump: the instruction block, the column lines 100-400, then the declarant (111), receipts
// (211), invoices (311) and producers (411) with their counts (299, 399, 499) and "999|FIM|". Refuses,
// with a message and no file, when any of the three tables is empty. Values are plain text (a text file
// knows no XML entities), a "|" inside one escaped as the text reader undoes it (EscapaBarraVertical),
// so every value reads back as it was.
void GravarTabelasParaTxt(Sistema& s, const QString& nmTxtDestino, bool Exibir = false);

// The column text of a table: its visible fields in field order, each followed by Separador. Tipo 1:
// the field names; Tipo 2: the current row's values (text fields as they are, "|" escaped by
// EscapaBarraVertical; the others in their plain Brazilian text form, null as empty). Empty when anything
// fails.
QString RetornaColunas(const Tabela& DataSet, int Tipo, const QString& Separador);

} // namespace brenvo
