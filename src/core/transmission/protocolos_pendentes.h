#pragma once
// Protocols that the transmitter wrote and the media do not carry yet, and the record of a hand-over.
//
// The transmitter writes each protocol into the media's copy in the XML work folder; the program then
// compresses that copy over the ".zib". When the program dies between the two (killed while the
// transmitter ran, a disk that was full), the protocol is only in the copy. It is recovered into the
// ".zib" and archived before anything may overwrite the copy (a hand-over expanding the ".zib", a new
// generation) and before a list shows the media as not transmitted.
//
// Each hand-over is written down ("EntregaVEXQOR.txt" in the workspace) before the transmitter starts and
// removed once its results are read; a record left behind is a run that died, finished by the next list
// or hand-over — unless its transmitter is still running, and then its media are not handed over again.

#include "media/envelope_midia.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenvo {

class Sistema;

// A copy holding a protocol number that its ".zib" lacks; both are the same media (the same integrity
// digest, or a ".zib" without one).
struct ProtocoloPendente {
    QString xml; // the copy in the XML work folder
    QString zib; // its media
    TProtocoloMidia protocolo;
};

// The pending protocols of the copies ("BRV*.xml") of the XML work folder; only the headers of a copy
// and of its ".zib" are read. A copy beside a ".zib" whose header cannot be read adds one line naming it
// to ilegiveis.
QList<ProtocoloPendente> ProcuraProtocolosPendentes(const Sistema& s, QStringList* ilegiveis = nullptr);

struct ResultadoRecuperacao {
    QList<ProtocoloPendente> recuperados; // the ".zib" now carries the protocol (and was archived)
    QList<ProtocoloPendente> naoGravados; // the ".zib" could not be written: told; the copy keeps it
};

// Compresses each copy over its ".zib" and archives the media (s.arquivaProtocolos). A copy that is no
// longer a whole media is skipped with one line naming it; a ".zib" that cannot be written is told as a
// write failure and its copy keeps the protocol for the next reading. Shows nothing else.
ResultadoRecuperacao RecuperaProtocolos(Sistema& s, const QList<ProtocoloPendente>& pendentes);

// ---- the record of a hand-over ----

inline const QString kArquivoRegistroEntrega = QStringLiteral("EntregaVEXQOR.txt");

struct RegistroEntrega {
    QDateTime inicio;
    qint64 programa = 0;    // the process that handed the media over
    qint64 transmissor = 0; // the transmitter's process, once started
    QStringList midias;     // the copies handed over (file names in the XML work folder)
};

// Writes the record through the one writer; throws ErroGravacao.
void GravaRegistroEntrega(const Sistema& s, const RegistroEntrega& r);
// The record left in the workspace, if any (an unreadable one reads as a record without media).
std::optional<RegistroEntrega> LeRegistroEntrega(const Sistema& s);
void RemoveRegistroEntrega(const Sistema& s);
// True while the hand-over still runs: its transmitter is alive, or it is this process's own.
bool EntregaEmAndamento(const RegistroEntrega& r);

// What the next list, generation or hand-over finds before it goes on.
struct Pendencias {
    std::optional<RegistroEntrega> emAndamento; // a hand-over whose transmitter still runs
    ResultadoRecuperacao recuperacao;
    QString aviso;         // what was done, for the caller to tell; empty when nothing was
    QStringList ilegiveis; // one line for each copy that should be read and cannot be (not told)
};

// Finishes a hand-over that died (its record removed) and recovers every pending protocol. A hand-over
// still running is left alone (its copies may still receive protocols). In a workspace that is only read
// nothing is written: the aviso tells what is pending instead. Write failures are told at once, each in
// its own message; unreadable copies are left to the caller.
Pendencias RecuperaPendencias(Sistema& s);

// The message of a hand-over that still runs.
QString MensagemEntregaEmAndamento(const RegistroEntrega& r);

} // namespace brenvo
