#pragma once
// The "Gerar mídia" road: the checks and questions before anything is written, the load copy, the
// data part through the application folder's temporary file, and then either the report of the
// problems found or the media itself (XML and ".zib").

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

enum class DesfechoGeracao {
    SemProdutores,        // "Lista de produtores vazia!...": nothing written
    SemMovimentoRecusado, // No to the "sem movimentação" question: nothing written
    NaoConfirmada,        // No to the confirmation: only the load copy written
    ComProblemas,         // the report shown and written to "TempoErros.txt": no media
    FalhaDados,           // the data part could not be written (the reason shown): no media
    SubstituicaoRecusada, // No to substituting a media already transmitted: its files untouched
    Gerada,               // the media XML and its ".zib" written, the summary shown
    Falhou,               // any other failure: its text shown
};

// The button "Gerar mídia" of the page "Preparação", for the current tables, declarant and period.
// Questions and messages go through s.ui; the check box is s.tela.cbPermitirSemMovimento (ticked
// when the user accepts a month without receipts and invoices). The media goes to
// s.Parametros.Arquivo_Xml and its ".zib" (RetornaCaminhoZib).
DesfechoGeracao GeraMidia(Sistema& s);

} // namespace brenvo
