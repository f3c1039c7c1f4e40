#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace brenvo {

namespace {

QByteArray Local(const QString& caminho) {
    return QFile::encodeName(caminho);
}

QString Nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

// ".brv-" and eight letters or digits: a name no user gives a file, so that leftovers can be told apart.
QString Sufixo() {
    return QStringLiteral(".brv-") +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 8, 36,
                                    QLatin1Char('0'));
}

// A rename survives a crash only once its folder reached the disk; a folder that cannot be opened or
// synced (some network shares) still holds the rename.
void SincronizaPasta(const QString& arquivo) {
    const int fd =
        ::open(Local(QFileInfo(arquivo).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

bool NomeTemporarioDeGravacao(const QString& nome) {
    static const QRegularExpression padrao(QStringLiteral("^.+\\.brv-[0-9a-z]{8}\\.(tmp|ant)$"));
    return padrao.match(nome).hasMatch();
}

int RemoveTemporariosDeGravacao(const QString& pasta) {
    int removidos = 0;
    const QFileInfoList itens = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : itens) {
        if (!NomeTemporarioDeGravacao(fi.fileName())) continue;
        const QByteArray caminho = Local(fi.absoluteFilePath());
        if (fi.fileName().endsWith(QLatin1String(".tmp"))) {
            // A write still running holds its temporary file's lock.
            const int fd = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!livre) continue;
        }
        if (::unlink(caminho.constData()) == 0) ++removidos;
    }
    return removidos;
}

QString TextoErroSistema(int erro) {
    return QString::fromLocal8Bit(std::generic_category().message(erro));
}

ArquivoNovo::ArquivoNovo(const QString& destino)
    : destino_(destino), falhaNoPasso_(qEnvironmentVariableIntValue("BRENVO_FALHA_GRAVACAO")) {
    if (FalhaInjetada()) Falhou(EIO);
    if (QFileInfo(destino).isDir())
        throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: há uma pasta com esse nome")
                               .arg(Nativo(destino)));
    // A device or a pipe (/dev/null, /dev/full) is written into, never replaced.
    struct stat st;
    if (::stat(Local(destino).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        fd_ = ::open(Local(destino).constData(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            const int erro = errno;
            throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                   .arg(Nativo(destino), TextoErroSistema(erro)),
                               erro);
        }
        colocado_ = true;
        return;
    }
    // A name no one else uses; the mode is an ordinary file's (the process's umask applies).
    for (int tentativa = 0; fd_ < 0; ++tentativa) {
        temporario_ = destino + Sufixo() + QStringLiteral(".tmp");
        fd_ = ::open(Local(temporario_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Held while the file is written: the cleanup of a later start leaves a live write alone.
        if (fd_ >= 0) (void)::flock(fd_, LOCK_EX | LOCK_NB);
        if (fd_ < 0 && (errno != EEXIST || tentativa > 100)) {
            const int erro = errno;
            temporario_.clear();
            throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                   .arg(Nativo(destino), TextoErroSistema(erro)),
                               erro);
        }
    }
}

ArquivoNovo::~ArquivoNovo() {
    if (fd_ >= 0) ::close(fd_);
    if (!colocado_ && !temporario_.isEmpty()) ::unlink(Local(temporario_).constData());
}

void ArquivoNovo::Falhou(int erro) const {
    throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(Nativo(destino_), TextoErroSistema(erro)),
                       erro);
}

bool ArquivoNovo::FalhaInjetada() {
    if (++passo_ != falhaNoPasso_) return false;
    errno = EIO;
    return true;
}

void ArquivoNovo::Escreve(QByteArrayView bytes) {
    EscreveTudo(bytes, -1);
    escritos_ += bytes.size();
}

void ArquivoNovo::EscreveEm(qint64 posicao, QByteArrayView bytes) {
    EscreveTudo(bytes, posicao);
}

void ArquivoNovo::EscreveTudo(QByteArrayView bytes, qint64 posicao) {
    if (FalhaInjetada()) Falhou(EIO);
    const char* p = bytes.data();
    qint64 resta = bytes.size();
    while (resta > 0) {
        const ssize_t n =
            posicao < 0 ? ::write(fd_, p, size_t(resta)) : ::pwrite(fd_, p, size_t(resta), off_t(posicao));
        if (n < 0) {
            if (errno == EINTR) continue;
            Falhou(errno);
        }
        // A write that took nothing and reported nothing: the device is full.
        if (n == 0) Falhou(ENOSPC);
        p += n;
        resta -= n;
        if (posicao >= 0) posicao += n;
    }
}

void ArquivoNovo::Fecha() {
    if (fd_ < 0) return;
    // A delayed write (a network share, a file system that allocates late) fails only here.
    if ((FalhaInjetada() || ::fsync(fd_) != 0) && errno != EINVAL && errno != EROFS) {
        const int erro = errno;
        ::close(fd_);
        fd_ = -1;
        Falhou(erro);
    }
    const int r = ::close(fd_);
    fd_ = -1;
    if (r != 0 && errno != EINTR) Falhou(errno);
    if (FalhaInjetada()) Falhou(EIO);
}

void ArquivoNovo::Conclui() {
    ConcluiJuntos({this});
}

void CopiaArquivo(const QString& origem, const QString& destino) {
    QFile de(origem);
    const auto naoLido = [&] {
        return ErroGravacao(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(Nativo(origem), de.errorString()));
    };
    if (!de.open(QIODevice::ReadOnly)) throw naoLido();
    ArquivoNovo para(destino);
    QByteArray pedaco(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = de.read(pedaco.data(), pedaco.size());
        if (n < 0) throw naoLido();
        if (n == 0) break;
        para.Escreve(QByteArrayView(pedaco.constData(), n));
    }
    para.Conclui();
}

void ConcluiJuntos(std::initializer_list<ArquivoNovo*> arquivos) {
    for (ArquivoNovo* a : arquivos)
        a->Fecha();
    // The earlier version of each target, kept by a second name until the whole set is in place.
    struct Anterior {
        ArquivoNovo* arquivo;
        QString guarda; // empty when the target did not exist
    };
    std::vector<Anterior> feitos;
    const auto desfaz = [&] {
        for (auto it = feitos.rbegin(); it != feitos.rend(); ++it) {
            const QByteArray alvo = Local(it->arquivo->destino_);
            if (it->guarda.isEmpty())
                ::unlink(alvo.constData());
            else
                ::rename(Local(it->guarda).constData(), alvo.constData());
            it->arquivo->colocado_ = false;
        }
    };
    const bool varios = arquivos.size() > 1;
    for (ArquivoNovo* a : arquivos) {
        if (a->temporario_.isEmpty()) continue; // written in place
        const QByteArray alvo = Local(a->destino_);
        QString guarda;
        struct stat st;
        if (varios && ::lstat(alvo.constData(), &st) == 0) {
            guarda = a->destino_ + Sufixo() + QStringLiteral(".ant");
            // A second name for the same contents costs nothing and cannot fail halfway.
            // Where the file system has no second names, a copy.
            if (::link(alvo.constData(), Local(guarda).constData()) != 0 &&
                !QFile::copy(a->destino_, guarda)) {
                const int erro = errno ? errno : EIO;
                desfaz();
                throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                       .arg(Nativo(a->destino_), TextoErroSistema(erro)),
                                   erro);
            }
        }
        if (a->FalhaInjetada() || ::rename(Local(a->temporario_).constData(), alvo.constData()) != 0) {
            const int erro = errno;
            if (!guarda.isEmpty()) ::unlink(Local(guarda).constData());
            desfaz();
            throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                   .arg(Nativo(a->destino_), TextoErroSistema(erro)),
                               erro);
        }
        a->colocado_ = true;
        feitos.push_back({a, guarda});
    }
    for (const Anterior& f : feitos) {
        if (!f.guarda.isEmpty()) ::unlink(Local(f.guarda).constData());
        SincronizaPasta(f.arquivo->destino_);
    }
}

} // namespace brenvo
