#pragma once
// The tax office's transmitter "VexQor.exe" seen from the system: where it is installed ("PathVEX"),
// the checks before a hand-over, the run itself and the reading of its error log. The program is started
// with one argument per media XML path, never through a shell, so no path can be read as a command.

#include "sistema/sistema.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

inline const QString kChavePathVex = QStringLiteral("PathVEX");
inline const QString kPathVexPadrao = QStringLiteral("/opt/qor/vexqor/");
inline const QString kProgramaTransmissor = QStringLiteral("VexQor.exe");
inline const QString kLogTransmissor = QStringLiteral("LogExcecaoVEXQOR.txt");

// The folder with a final "/" (an empty text stays empty).
QString ComBarraFinal(const QString& pasta);

// The configured transmitter folder ("PATH" / "PathVEX"), always ending with "/".
QString RetornaPathVex(const Sistema& s);

// True when the folder holds "VexQor.exe" as an executable file (a native program or a script).
bool TemProgramaTransmissor(const QString& pasta);

// The refusal of an application folder with a space in its path (the transmitter's own limit).
QString MensagemPastaComEspacos(const QString& dirCorrente);
// Shows that refusal and answers false when the application folder holds a space.
bool VerificaPastaSemEspacos(Sistema& s);

enum class EstadoTransmissor { Pronto, PastaAusente, ProgramaAusente };

// The checks before a hand-over, with their messages. A missing program asks whether the user wants
// the installer; *querInstalador (when given) receives the answer.
EstadoTransmissor VerificaTransmissor(Sistema& s, const QString& pasta, bool* querInstalador = nullptr);

// Runs folder + "VexQor.exe" with the paths as its arguments, in their order; working folder the file
// system's root, the parent's environment. Waits without limit for its end, letting the window process
// its events between slices of the wait. No exit code is read and a failure to start is not reported:
// the reading of the results then finds no new protocol. aoIniciar, when given, receives the started
// program's process number.
void ExecutaTransmissor(Interacao& ui, const QString& pasta, const QStringList& arquivosXml,
                        const std::function<void(qint64)>& aoIniciar = {});

// True when the folder's "LogExcecaoVEXQOR.txt" holds the day written as "dd/mm/yyyy": the transmitter
// met problems that day. A missing or unreadable log is no sign of error.
bool TemErroTransmissaoNaData(const QString& pasta, const QDate& dia);

// The transmitter's pages on the tax office's site (its base address is the "EnderecoSite" setting).
inline const QString kCaminhoPaginaVexqor = QStringLiteral("/empresas/vexqor/index.html");
inline const QString kCaminhoInstaladorVexqor = QStringLiteral("/empresas/vexqor/files/InstalacaoVEXQOR.exe");
// Link "VEXQOR - Transmissor Eletrônico de Dados ": the transmitter's page, over HTTPS, in the browser.
// Without a connection it says so. Answers whether the page was handed to the browser.
bool AbrePaginaVexqor(Sistema& s);
// The installer's download, over HTTP, in the browser; nothing at all while the configuration holds a
// network-error code ("CodVer" not zero).
bool AbreDownloadInstaladorVexqor(Sistema& s);

// Menu "Local VEXQOR": asks for the transmitter folder until it holds the program and the user confirms,
// then stores it (a failed write shows "Erro 15"). Answers true when a folder was stored.
bool EscolheLocalVexqor(Sistema& s);

} // namespace brenvo
