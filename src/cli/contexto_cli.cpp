#include "contexto_cli.h"

#include "app/inicializacao.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "util/gravacao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace brenvo::cli {

void Imprime(const QString& texto) {
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ImprimeErro(const QString& texto) {
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

int ErroDeUso(const QString& problema, const QString& sintaxe) {
    ImprimeErro(problema);
    ImprimeErro(QStringLiteral("Uso: brenvo-cli %1").arg(sintaxe));
    return kSaidaNaoExecutou;
}

QString ArgumentosAMais(const QStringList& sobra) {
    return QStringLiteral("Argumentos a mais: %1").arg(sobra.join(QLatin1Char(' ')));
}

void InteracaoTerminal::Mensagem(const QString& texto, const QString& titulo, Icone) {
    if (!titulo.isEmpty()) Imprime(QStringLiteral("[") + titulo + QStringLiteral("]"));
    Imprime(texto);
    Imprime(QString());
}

static QString LeLinhaTerminal() {
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, stdin)) return QString();
    return QString::fromLocal8Bit(buf).trimmed();
}

bool InteracaoTerminal::Pergunta(const QString& titulo, const QString& texto) {
    if (!titulo.isEmpty()) Imprime(QStringLiteral("[") + titulo + QStringLiteral("]"));
    Imprime(texto);
    if (simParaTudo) {
        Imprime(QStringLiteral("> Sim"));
        Imprime(QString());
        return true;
    }
    if (isatty(STDIN_FILENO)) {
        std::fputs("[s/N] ", stdout);
        std::fflush(stdout);
        const QString r = LeLinhaTerminal().toLower();
        Imprime(QString());
        return r == QLatin1String("s") || r == QLatin1String("sim") || r == QLatin1String("y");
    }
    Imprime(QStringLiteral("> Não"));
    Imprime(QString());
    return false;
}

bool InteracaoTerminal::PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) {
    if (!isatty(STDIN_FILENO)) return false;
    if (!titulo.isEmpty()) Imprime(QStringLiteral("[") + titulo + QStringLiteral("]"));
    std::fputs((rotulo + QStringLiteral(" [") + valor + QStringLiteral("]: ")).toUtf8().constData(), stdout);
    std::fflush(stdout);
    const QString r = LeLinhaTerminal();
    if (!r.isEmpty()) valor = r;
    return true;
}

void InteracaoTerminal::MostraTexto(const QString& titulo, const QString& texto) {
    if (!titulo.isEmpty()) Imprime(QStringLiteral("[") + titulo + QStringLiteral("]"));
    Imprime(texto);
}

void InteracaoTerminal::Status(const QString& texto) {
    if (mostraStatus && !texto.isEmpty()) ImprimeErro(texto);
}

bool InteracaoTerminal::EscolheArquivo(bool, const QString&, const QString&, QString&) {
    return false;
}

bool InteracaoTerminal::AbreEndereco(const QString& endereco) {
    Imprime(QStringLiteral("Endereço: ") + endereco);
    return true;
}

namespace {

// A lock file left empty or unreadable by a command killed just after creating it. Its owner cannot be
// shown alive: a living owner holds the file's system lock from the moment after its creation, and the
// age rules out a command that is in that moment now.
bool TravaAbandonada(const QString& caminho) {
    qint64 pid = 0;
    QString host, app;
    QLockFile sonda(caminho);
    if (sonda.getLockInfo(&pid, &host, &app) && pid > 0) return false; // Qt's own rule judges it
    const QFileInfo fi(caminho);
    if (!fi.isFile() || std::abs(fi.lastModified().secsTo(QDateTime::currentDateTime())) < 2) return false;
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return livre;
}

// Why the lock could not be written: the system's reason, found by writing a file of the same size
// beside it.
QString MotivoSemTrava(const QString& pasta, QLockFile::LockError erro) {
    try {
        ArquivoNovo teste(QDir(pasta).filePath(QStringLiteral(".brenvo-cli.trava")));
        teste.Escreve(QByteArray(256, ' '));
        teste.Fecha();
    } catch (const ErroGravacao& e) {
        return e.erroSistema() ? TextoErroSistema(e.erroSistema()) : e.motivo();
    }
    return TextoErroSistema(erro == QLockFile::PermissionError ? EACCES : EIO);
}

} // namespace

Sistema* ContextoCli::AbreSistema() {
    if (sistema_) return sistema_.get();
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).filePath(QStringLiteral(".brenvo-cli.trava"));
    trava_ = std::make_unique<QLockFile>(caminho);
    trava_->setStaleLockTime(0);
    bool travou = trava_->tryLock(0);
    if (!travou && trava_->error() == QLockFile::LockFailedError && TravaAbandonada(caminho) &&
        QFile::remove(caminho))
        travou = trava_->tryLock(0);
    if (!travou) {
        if (trava_->error() == QLockFile::LockFailedError)
            ImprimeErro(QStringLiteral("A pasta de trabalho %1 está em uso por outro comando do Brenvo. "
                                       "Aguarde o seu término e tente novamente.")
                            .arg(QDir::toNativeSeparators(pasta)));
        else
            ImprimeErro(
                QStringLiteral("Não foi possível reservar a pasta de trabalho %1 para este comando: %2")
                    .arg(QDir::toNativeSeparators(pasta), MotivoSemTrava(pasta, trava_->error())));
        trava_.reset();
        return nullptr;
    }
    sistema_ = CriaSistema(ui, pasta, ambiente);
    return sistema_.get();
}

ContextoCli::~ContextoCli() {
    // The command is over and the process ends with it: the tables (a month may hold a million rows)
    // are left to the system, which takes their memory back at once, instead of being freed block by
    // block. Nothing of theirs is written on the way out.
    if (sistema_) {
        [[maybe_unused]] ModuloDados* deixados = sistema_->dados.release();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_ignore_object(deixados); // the leak checker is told they stay on purpose
#endif
    }
    sistema_.reset();
    trava_.reset();
}

Sistema* AbreComPastas(ContextoCli& ctx) {
    Sistema* s = ctx.AbreSistema();
    if (!s) return nullptr;
    try {
        CriaDiretorios(*s);
    } catch (const std::exception& e) {
        ImprimeErro(QString::fromUtf8(e.what()));
        return nullptr;
    }
    return s;
}

Sistema* AbreComoJanelaPrincipal(ContextoCli& ctx) {
    Sistema* s = AbreComPastas(ctx);
    if (!s) return nullptr;
    CarregaModoOperacional(*s, ctx.modo);
    // A register that did not load whole is never written; nothing can be changed safely then.
    if (!RecuperaBackupDeclarante(*s)) return nullptr;
    s->Declarante.Quantidade = s->dados->cdsDeclarantes.QuantidadeRegistros();
    PreparaListaDeclarantes(*s);
    return s;
}

QList<Comando> TodosOsComandos() {
    QList<Comando> todos;
    todos += ComandosVerificacao();
    todos += ComandosDeclarante();
    todos += ComandosCompressao();
    todos += ComandosImportacao();
    todos += ComandosMidia();
    todos += ComandosTransmissao();
    todos += ComandosExportacao();
    todos += ComandosProtocolo();
    todos += ComandosVisualizacao();
    todos += ComandosRede();
    todos += ComandosExemplos();
    todos += ComandosArquivo();
    todos += ComandosConferencia();
    return todos;
}

} // namespace brenvo::cli
