#pragma once
// The demo workspace (brenvo-cli demo) ready for hand-overs: two production copies of its media and a
// transmitter folder recorded as "PathVEX".

#include <QString>

namespace brenvo::teste {

// The demo's media under the production mode's names (both hold January 2022).
inline const QString kMidiaDemoP1 = QStringLiteral("BRV_P_01_0000000000183_202201.zib");
inline const QString kMidiaDemoP2 = QStringLiteral("BRV_P_01_0000000000183_202202.zib");

// The demo workspace at `demo` with kMidiaDemoP1 and kMidiaDemoP2, and `vex` (with a final "/") as the
// transmitter folder, holding the stand-in transmitter.
void PreparaDemoComTransmissor(const QString& demo, const QString& vex);

// Replaces the transmitter of `vex` by a script that runs `antes` (shell commands), then the stand-in with
// the media paths, then `depois`. The script stays alive while the stand-in runs.
void InstalaTransmissorRoteirizado(const QString& vex, const QString& antes, const QString& depois = {});

} // namespace brenvo::teste
