#pragma once
// Settings that come from the process environment (see README): workspace, forced network state,
// fixed clock, single-instance lock folder.

#include <QDateTime>
#include <QString>

#include <optional>

namespace brenvo {

struct Ambiente {
    QString pasta;               // BRENVO_PASTA: workspace; empty = the executable's folder
    std::optional<bool> rede;    // BRENVO_REDE: "1"/"0" forces the connection state
    std::optional<QDateTime> agora;  // BRENVO_AGORA: "dd/mm/yyyy hh:mm:ss" fixes the clock
    QString trava;               // BRENVO_TRAVA: folder of the single-instance lock

    // Reads the variables of this process. An unreadable BRENVO_AGORA is ignored.
    static Ambiente DoProcesso();
};

} // namespace brenvo
