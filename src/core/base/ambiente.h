#pragma once
// Settings that come from the process environment (see README): workspace, forced network state,
// fixed clock, single-instance lock folder; and the facts read through them (connection state, lock
// folder, the user's download folder).

#include <QDateTime>
#include <QString>

#include <optional>

namespace brenvo {

struct Ambiente {
    QString pasta;                  // BRENVO_PASTA: workspace; empty = the executable's folder
    std::optional<bool> rede;       // BRENVO_REDE: "1"/"0" forces the connection state
    std::optional<QDateTime> agora; // BRENVO_AGORA: "dd/mm/yyyy hh:mm:ss" fixes the clock
    QString trava;                  // BRENVO_TRAVA: folder of the single-instance lock
    QString downloads;              // the download folder; empty = the user's (PastaDownloads)

    // Reads the variables of this process. An unreadable BRENVO_AGORA is ignored.
    static Ambiente DoProcesso();
};

// The connection state: BRENVO_REDE when set, else true when an active interface other than loopback
// holds a default route.
bool ConexaoInterNetOk(const Ambiente& ambiente);

// Folder of the program's named locks: BRENVO_TRAVA, else the runtime folder, else the temporary one.
QString PastaTravas(const Ambiente& ambiente);
// The lock file of "nome" (a bare file name) in that folder. The single-instance check and
// IsFileInUse share it, so the installer sees a running copy of the program.
QString CaminhoTrava(const Ambiente& ambiente, const QString& nome);

// Where a download for the user goes: ambiente.downloads when set, else the folder "xdg-user-dir
// DOWNLOAD" names (XDG_DOWNLOAD_DIR of $XDG_CONFIG_HOME/user-dirs.dirs), else the home folder — also when
// the named folder does not exist.
QString PastaDownloads(const Ambiente& ambiente);

} // namespace brenvo
