#pragma once
// One program at a time in a workspace: the window holds the workspace for its whole life, each command
// of brenvo-cli for its run, so that neither rewrites a file from a copy the other has made stale. The
// lock is the system's lock on the file ".brenvo.trava" in the workspace, held through an open file: it
// goes with its process, however that process ends, so a lock left by a killed program (or an empty
// file) never holds the workspace. The file's first line names the holder ("janela" or "comando").

#include <QString>

#include <memory>

namespace brenvo {

inline const QString kArquivoTravaPasta = QStringLiteral(".brenvo.trava");

enum class DonoPasta { Janela, Comando };

// A workspace held; released when destroyed.
class TravaPasta {
public:
    explicit TravaPasta(int fd) : fd_(fd) {}
    ~TravaPasta();
    TravaPasta(const TravaPasta&) = delete;
    TravaPasta& operator=(const TravaPasta&) = delete;

private:
    int fd_;
};

struct ReservaPasta {
    enum class Situacao {
        Reservada,       // trava holds the workspace
        EmUsoPelaJanela, // the window holds it
        EmUsoPorComando, // a command holds it
        SemTrava,        // the lock file could not be opened (read-only workspace, ...): motivo says why
    };
    Situacao situacao = Situacao::SemTrava;
    std::unique_ptr<TravaPasta> trava;
    QString motivo; // the system's reason when SemTrava
};

// Takes the workspace for dono, without waiting. The folder is created when missing.
ReservaPasta ReservaPastaTrabalho(const QString& pasta, DonoPasta dono);

// The refusal of a command, as told on the terminal: the window or another command holds the workspace,
// or the lock could not be made.
QString MensagemPastaRecusadaAoComando(const ReservaPasta& r, const QString& pasta);
// The refusal of the window while a command holds the workspace.
QString MensagemPastaRecusadaAJanela(const QString& pasta);

} // namespace brenvo
