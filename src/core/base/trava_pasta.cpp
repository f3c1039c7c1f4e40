/*
 * ReservaPastaTrabalho opens or creates the lock file and tries an exclusive flock without
 * waiting. On success it writes the holder's kind and process id into the file and hands the open
 * descriptor to a TravaPasta, whose destructor closes it and so releases the lock. On refusal, the
 * holder is read from the file's first bytes. The two message functions turn a refusal into the
 * texts shown by the command line and by the window.
 */
#include "base/trava_pasta.h"

#include "util/gravacao.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brenvo {

namespace {

const QByteArray kJanela = "janela";
const QByteArray kComando = "comando";

// The holder named in the file; a holder that has not written its name yet counts as a command.
ReservaPasta::Situacao QuemTem(int fd) {
    // pread reads from offset 0 without moving the descriptor's position. Only the "janela" prefix
    // is checked, so an empty file or a failed read counts as a command.
    char buf[16] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 && QByteArray(buf, int(n)).startsWith(kJanela) ? ReservaPasta::Situacao::EmUsoPelaJanela
                                                                : ReservaPasta::Situacao::EmUsoPorComando;
}

} // namespace

TravaPasta::~TravaPasta() {
    if (fd_ >= 0) ::close(fd_); // the system's lock goes with the file
}

ReservaPasta ReservaPastaTrabalho(const QString& pasta, DonoPasta dono) {
    ReservaPasta r;
    // The result of mkpath is not checked: if the folder cannot be made, open fails below and the
    // reason comes from errno.
    QDir().mkpath(pasta);
    const QByteArray caminho = QFile::encodeName(QDir(pasta).filePath(kArquivoTravaPasta));
    // With O_CLOEXEC, programs started from this process do not inherit the descriptor, so they
    // cannot keep the lock alive after this process ends.
    const int fd = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        r.motivo = TextoErroSistema(errno);
        return r;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK. Any other error leaves the default
    // SemTrava and records its reason.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        if (erro == EWOULDBLOCK) {
            r.situacao = QuemTem(fd);
        } else {
            r.motivo = TextoErroSistema(erro);
        }
        ::close(fd);
        return r;
    }
    const QByteArray quem = (dono == DonoPasta::Janela ? kJanela : kComando) + '\n' +
                            QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first means a shorter new content leaves no tail of an earlier, longer process
    // id.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, quem.constData(), size_t(quem.size()), 0) < 0) {
        // Held all the same: a refused program then reads no name and speaks of a command.
    }
    r.situacao = ReservaPasta::Situacao::Reservada;
    r.trava = std::make_unique<TravaPasta>(fd);
    return r;
}

// Reservada is not a refusal and gives an empty string.
QString MensagemPastaRecusadaAoComando(const ReservaPasta& r, const QString& pasta) {
    const QString nativa = QDir::toNativeSeparators(pasta);
    switch (r.situacao) {
    case ReservaPasta::Situacao::EmUsoPelaJanela:
        return QStringLiteral("A pasta de trabalho %1 está em uso pela janela do Brenvo. Feche o programa "
                              "ou use outra pasta de trabalho e tente novamente.")
            .arg(nativa);
    case ReservaPasta::Situacao::EmUsoPorComando:
        return QStringLiteral("A pasta de trabalho %1 está em uso por outro comando do Brenvo. Aguarde o seu "
                              "término e tente novamente.")
            .arg(nativa);
    case ReservaPasta::Situacao::SemTrava:
        return QStringLiteral("Não foi possível reservar a pasta de trabalho %1 para este comando: %2")
            .arg(nativa, r.motivo);
    case ReservaPasta::Situacao::Reservada:
        break;
    }
    return QString();
}

QString MensagemPastaRecusadaAJanela(const QString& pasta) {
    return QStringLiteral("A pasta de trabalho %1 está em uso por um comando do Brenvo (brenvo-cli).\n\n"
                          "Aguarde o seu término e abra o programa novamente.")
        .arg(QDir::toNativeSeparators(pasta));
}

} // namespace brenvo
