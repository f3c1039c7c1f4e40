#pragma once
// The declarant register file "Declarantes.txt" and its backup "Declarantes.bkp": pipe-separated
// Windows-1252 text, CR LF. Line 1 names the columns, each followed by "|"; every further line is one
// declarant, each value followed by "|". There is no escaping, so the post rule refuses a "|" in a value.
//
// Both files are always replaced through a temporary file and a rename. The backup only grows: a
// shorter register never overwrites a larger backup, so a declarant deleted by mistake (or a register
// emptied by hand) can still come back from it.

#include "sistema/sistema.h"

#include <QString>
#include <QStringList>

namespace brenvo {

inline const QString kArquivoDeclarantes = QStringLiteral("Declarantes.txt");

// The backup beside the register: its file name with the first ".txt" (any case) turned into ".bkp".
QString RetornaArquivoBackupDeclarantes(const QString& arquivoDeclarantes);

// The register's lines for the rows of t in its current order: the header, then one line per row.
QStringList RetornaLinhasCadastroDeclarantes(const Tabela& t);

// Loads the register into the declarant table (restoring it from the backup when it is missing or
// empty). Columns follow the header; visible fields missing from it are read after the listed ones;
// a line with fewer values leaves the rest empty, and a last value that lost its "|" is still read.
// The change counter is 0 after a load, so that a run that changes nothing does not rewrite the file. A value
// that does not convert, or a file that cannot be read, stops the loading: the rows read so far stay, the
// user is told once, nothing on disk changes, and the register is not written again in this run
// (CadastroDeclarantesBloqueado). False then.
bool RecuperaBackupDeclarante(Sistema& s);

// Saves the register when the table's change counter is above 0: the selected list line is refreshed
// from the current row, "Declarantes.txt" written and the backup grown (neither after personal data were
// scrambled), the counter reset. A pending edit is posted first, or cancelled when its post is refused.
// Throws std::runtime_error when the register cannot be written (the counter then stays); a backup that
// cannot be written is told through the Interacao and the save counts as done.
void GravaDadosDeclarante(Sistema& s);

// Rewrites "Declarantes.txt" alone from every row (after a delete; the backup is left as it is). Not
// after personal data were scrambled: scrambled names must never reach the file. Throws std::runtime_error
// when it cannot be written.
void GravaArquivoDeclarantes(Sistema& s);

// The close's save: GravaDadosDeclarante with its failure shown; closing is never refused. False when
// the register could not be written.
bool GravaDeclarantesNoFechamento(Sistema& s);

// The save that runs just before the program terminates without its close steps (the nightly close):
// a pending edit is dropped (nobody is there to answer its messages), then the close's save.
bool GravaDeclarantesAntesDoEncerramento(Sistema& s);

} // namespace brenvo
