#pragma once
// Pieces of the "Gerar mídia" road that stand on their own: producing the data part into the
// application folder's temporary file, and the report shown when the data fail the checks.

#include <QString>
#include <QStringList>

namespace brenvo {

class Sistema;

inline const QString kArquivoTempoEnvio = QStringLiteral("TempoEnvio.txt");

// Runs the data writer on the current tables into DirCorrente + "TempoEnvio.txt", with the status
// texts of the generation, and answers that file's path; the data part travels to the envelope as the
// file itself, so a large month never sits whole in memory. The caller deletes the file when done.
// Empty when the writer failed ("Operação não realizada!"; the reason in *motivoFalha when given);
// the problems found are in slErros either way.
QString RetornaDadosXML_DataSet(Sistema& s, QString* motivoFalha = nullptr);

// Puts the report's opening lines in front of the problem lines of slErros, so that it reads from the
// top: title, the notes (the first only when "sem movimento" is not ticked), the declarant's
// identification lines as given, the period, and the problems.
void MontaRelatorioPreviaGeracao(Sistema& s, const QStringList& linhasDeclarante);

} // namespace brenvo
