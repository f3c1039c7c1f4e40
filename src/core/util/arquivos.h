#pragma once
// Facts about files, the computer and its user, with the rules the rest of the program relies on:
// Windows-style wildcards, file sizes and dates, the user and domain names, the local address.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

// File attribute bits in the classic numbering, for TemAtributo.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

// The file's last-modification time (local). Throws std::runtime_error when the file cannot be opened
// or dated (a folder included).
QDateTime DataDoArquivo(const QString& Arquivo);

// Windows-style wildcard match, without regard to case: "*" any run, "?" one character other than "."
// (or none at a "." or at the end of the name), and a "." followed by "*", "?" or the end of the mask
// also matches the end of a name without extension, so "*.*" takes every name.
bool CasaCuringa(const QString& nome, const QString& mascara);

// Diretorio is a folder and a wildcard name ("/x/BRV*.zib"). Appends, in name order (case ignored),
// folder + "/" + name for every matching entry that is not a folder, hidden ones included; the list
// is not emptied first. With Sub, every subfolder is searched with the same wildcard name, at its place
// in the order. A folder that cannot be read adds nothing.
void ListarArquivos(const QString& Diretorio, bool Sub, QStringList& Lista);

// True when every bit of Val is set in attr.
inline bool TemAtributo(int attr, int Val) {
    return (attr & Val) == Val;
}

// Size of the named file, or of the first file matching the pattern, as a 32-bit number (the low 32 bits
// of larger sizes); -1 when nothing matches.
qint32 xFileSize(const QString& FileName);

// The login name (USER, LOGNAME, else the account of the process), at most 20 characters; when none can
// be found, the number of the system error.
QString UserName();
// USERDOMAIN cut to 29 characters, or "%USERDOMAIN%" when it is not set.
QString DominioRede();
// The first IPv4 address of an active interface other than loopback (the loopback one when there is no
// other). Throws std::runtime_error when the computer has no IPv4 address at all.
QString IP_Local();
// The desktop's program for a file type (a MIME type, "application/vnd.debian.binary-package"): the
// desktop entry that "xdg-mime query default" names, as "xdg-open" would choose it; empty when none is
// set or xdg-mime cannot run.
QString ProgramaPadraoDoTipo(const QString& tipoMime);

// The computer's current local date and time, as the program's clock tells it.
QDateTime DataHoraInternet(const std::function<QDateTime()>& relogio);

} // namespace brenvo
