#pragma once
// Taking a table out of the system: the pipe-separated text file ("CSV/TXT"), the formatted workbook of
// one table, the three-sheet workbook of a media, and the viewer's text listing saved to a file.
//
// Every file is written through a temporary file beside the target and a rename: a target that cannot be
// written (missing folder, a folder in its place, a full disk) gives kMsgErroExportacao with the reason,
// and an earlier file of that name stays as it was. A cancelled text export still saves the rows read so
// far (the user is told the file is partial); a cancelled workbook leaves nothing saved.

#include "sistema/sistema.h"

#include <QString>

#include <functional>
#include <vector>

namespace brenvo {

class Tabela;

// Opens a file with the desktop's own program; false when the desktop refused.
using AbreArquivoNoSistema = std::function<bool(const QString& caminho)>;

inline const QString kMsgErroExportacao =
    QStringLiteral("Ocorreu um erro ao tentar exportar os dados atuais!");
inline const QString kPastaExportacoesTxt = QStringLiteral("Exportacoes_TXT");

// ---- text export ----

// The save dialog's rule: a name whose extension is not exactly ".csv" (case counts) gets ".csv"
// appended to the whole name ("a.txt" -> "a.txt.csv", "a.CSV" -> "a.CSV.csv").
QString AplicaExtensaoCsv(const QString& nome);

// The text export: a title line of the visible fields' names (NomeEstrutural) or display labels, then
// one line per row of the table's current order with each visible field's display text; every value is
// followed by "|". Text fields have ";" and "|" turned into "!" and a leading "'" when the trimmed value is
// longer than 14 characters and the shown text starts with a digit; unlimited text fields (the table's memos)
// always take the leading "'". Escape asks "Confirma cancelamento?"; a confirmed cancellation keeps the
// rows read so far, the cut one included, and sets s.Cancelado. Written in Windows-1252 with CR LF; then
// the closing message. The table returns to its row. False when nothing was written.
bool ExpCSV(Sistema& s, Tabela& DataSet, const QString& Arq, bool NomeEstrutural);

// The grid entry "CSV/TXT" (and the viewer's "Exportar para arquivo .CSV"): the save dialog (proposing
// the period's Arquivo_Csv when set), the ".csv" rule, then ExpCSV with field names as titles. Nothing
// without a table (no grid active).
void ExportaGradeParaCsv(Sistema& s, Tabela* DataSet);

// ---- workbooks ----

// The cell formats by field type, in the workbook's stored (invariant) form, so that any spreadsheet
// program shows them alike.
inline const char* const kFormatoInteiroExcel = "[Blue]#,##0;[Red]-#,##0";
inline const char* const kFormatoDecimalExcel = "[Blue]#,##0.00########;[Red]-#,##0.00########";
inline const char* const kFormatoTextoExcel = "@";
inline const char* const kFormatoDataExcel = "dd/mm/yyyy";
inline const char* const kFormatoDataHoraExcel = "dd/mm/yyyy hh:mm:ss";

// The share done as the status shows it: "#,##0.00%" ("37,50%").
QString FormataPercentual(double fracao);

// The formatted workbook of one table (grid entry "Excel"): more than 1000 rows ask first; the save
// dialog proposes the period's Arquivo_Xls (in "Arquivos_XLS"); one sheet "Consulta_1" with the visible
// fields' names in row 1 and one row per record; progress and status per record; Escape asks
// "Confirma cancelamento desta exportação?" and a confirmed cancellation saves nothing. The columns are
// sized to their contents, and the saved workbook is handed to abre. False when no workbook was saved.
bool ExportaParaExcelFormatado(Sistema& s, Tabela& DataSet, const AbreArquivoNoSistema& abre);
// The grid entry: nothing without a table.
void ExportaGradeParaExcel(Sistema& s, Tabela* DataSet, const AbreArquivoNoSistema& abre);

// The three-sheet workbook of a media, written to nmXlsDestino: "Produtores", "Recebimentos-Leite" and
// "Notas Fiscais - Globais" from DataSets in that order (producers, receipts, invoices). False (the
// message shown) when it could not be written.
bool ExportaParaExcelFormatadoMultiDataSet(Sistema& s, const QString& nmXlsDestino,
                                           const std::vector<Tabela*>& DataSets);

// The viewer's "Exportar Planilhas para Excel": the three sheets to the period's Arquivo_Xls, then the
// question whether to open it (Yes hands it to abre). Without a period chosen in the run, the workbook is
// named after the media (nmArquivoMidia) in "Arquivos_XLS".
void ExportaPlanilhasParaExcel(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                               const QString& nmArquivoMidia, const AbreArquivoNoSistema& abre);

// ---- text listing ----

// The viewer's "Exportar este texto para um arquivo": the folder "Exportacoes_TXT" under the
// installation folder (created when missing), the media's file name nmArquivoMidia with its extension
// replaced by ".txt", the text written there and the message naming it. False when it was not written.
bool ExportaTextoParaArquivo(Sistema& s, const QString& nmArquivoMidia, const QString& texto);

} // namespace brenvo
