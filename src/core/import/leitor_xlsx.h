#pragma once
// The spreadsheet source reader: a month of one declarant read from a workbook whose first three
// worksheets, by position, hold the producers, the receipts and the invoices (titles in row 1, one
// record a row), with every problem appended to slErros in the sheet-and-row wording of spreadsheets.
//
// The workbook is read by our own reader (planilha_xlsx.h): no spreadsheet program is started. The
// reading logic sees the workbook only through LeitorPlanilha, so another workbook format needs only
// another LeitorPlanilha.
//
// Repeated producer IEs: a producer has one record (1-1), so a CD_PRODUTOR_IE met again on the
// producers sheet is reported ("... inscrição repetida.") and its row is left out. On the receipts and
// invoices sheets an IE repeats by nature and is not reported.

#include "import/leitor_fonte.h"

#include <QString>

namespace brenvo {

class Sistema;
class LeitorPlanilha;

// Reads the workbook at caminho. True when nothing was appended to slErros and the reading was not
// cancelled. A file that is not a readable workbook, or one with fewer than three worksheets, throws
// ErroPlanilha (the dispatcher shows its unexpected-failure message with the text); the tables are then
// empty and the flags restored.
bool ImportaTabelasDoXLS(Sistema& s, const QString& caminho);

// The same reading over a workbook already opened.
bool ImportaTabelasDaPlanilha(Sistema& s, LeitorPlanilha& pasta);

// The spreadsheet version text for the format item of the source-file dialog (".XLSX", ".XML",
// ".TXT"): empty for any item other than ".XLSX". No spreadsheet program is involved, so instead of an
// Office version it names the built-in reader.
QString RetornaVersaoExcel(const QString& itemFormato);

// The main window's version indicator: "Opção de formato: " + item + " versão Excel " +
// RetornaVersaoExcel(item); empty for any item other than ".XLSX".
QString TextoIndicadorVersaoExcel(const QString& itemFormato);

} // namespace brenvo
