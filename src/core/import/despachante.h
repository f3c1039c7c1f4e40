#pragma once
// The import button's road: catalogue, receipt table, declarant checks, the source-file dialog, the
// emptying of the three data tables, the reader chosen by the file's extension, the load copy, and the
// finish with the framed error report. The desktop and the command line run the same road; they only
// differ in how the dialog is shown.

#include "import/selecao_arquivo_fonte.h"

#include <QString>

#include <functional>

namespace brenvo {

// Shows the source-file dialog modally over e (its state, handed back filled); true when it closed
// with "Confirmar". On OK, e.ArquivoDeOrigemDosDadosSelecionado, s.Periodo and the per-period names
// are set. The desktop shows its dialog; the command line confirms a given file without one.
using DialogoArquivoFonte = std::function<bool(EstadoSelecaoArquivoFonte& e)>;

enum class DesfechoImportacao {
    NaoIniciada,     // no catalogue, or a declarant check refused: its message shown, nothing emptied
    Cancelada,       // the dialog was cancelled: the tables as they were
    ArquivoAusente,  // the confirmed file is gone: its message shown, the tables empty
    Declinada,       // "Importações" answered No: the tables empty, no report
    Importada,       // read to its end with nothing to report; the page "Preparação"
    Incompleta,      // the reader stopped without a report (reading cancelled or a media file): the tables
                     // keep what was read
    Ilegivel,        // the source file could not be read (empty, malformed, of another kind): its reason
                     // shown, the tables empty, the page "Declarantes"
    Recusada,        // problems found: the report shown and written to "TempoErros.txt", the tables empty
    FalhaInesperada, // a failure while importing: its message shown (a report too when there were lines)
    FalhaGravacao,   // a file of the workspace could not be written (the load copy on a full disk): the
                     // system's reason shown, the tables empty, the page "Declarantes"
};

// The text window's caption.
inline const QString kTituloVisualizacaoTexto = QStringLiteral("Visualização Texto");

// Runs the road for the declarant of the main window's list selection (s.tela). Every message and
// question goes through s.ui; pages and tabs are set in s.tela. Writes "Estágios-Processo.txt" at the
// end, "TempoErros.txt" on failure, the load copy after a complete reading and "ImportacaoAtual".
DesfechoImportacao ImportaArquivoFonte(Sistema& s, const DialogoArquivoFonte& dialogo);

// An import counts as failed when the error list is not empty and its first line is longer than 10
// characters.
bool ImportacaoFalhou(const Sistema& s);

// Puts the framed report's opening lines in front of the problem lines of slErros, so that it reads
// from the top: title, notes, the declarant's lines with the source file's name, the discard note,
// the spreadsheet guidance (only for a ".xlsx" period) and the results heading.
void MontaRelatorioImportacao(Sistema& s, const QString& arquivoFonte);

} // namespace brenvo
