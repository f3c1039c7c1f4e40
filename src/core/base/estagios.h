#pragma once
// The stage log: a trace of where an import or the source-file dialog got to, kept in slEstagios and
// written to "Estágios-Processo.txt" in the installation folder so that support can see the last stage
// reached when something went wrong.

#include <QString>
#include <QStringList>

namespace brenvo {

// Names of the windows that head each stage line (the active window when the mark is made).
inline const QString kFormPrincipal = QStringLiteral("fPrincipal");
inline const QString kFormSelecionaArquivoFonte = QStringLiteral("fSelecionaArquivoFonte");

inline const QString kArquivoEstagios = QStringLiteral("Estágios-Processo.txt");

// Appends one line: the window's name followed by the mark (" Processo - 14-C", ...).
void RegistraEstagio(QStringList& slEstagios, const QString& formulario, const QString& marca);

// Replaces "Estágios-Processo.txt" of the installation folder (with its trailing separator) with the whole
// log (Windows-1252, CR LF). False when it could not be written; the log is a trace, so the work goes on
// either way.
bool GravaEstagios(const QString& dirCorrente, const QStringList& slEstagios);

} // namespace brenvo
