/*
 * Implements what every command shares: UTF-8 printing to stdout and stderr, the terminal answers
 * to the program's messages and questions, and opening the workspace. Commands call
 * AbreComoJanelaPrincipal, which goes through AbreComPastas to ContextoCli::AbreSistema. The
 * context creates one Sistema and holds the folder lock for the whole command, and later calls
 * return that same Sistema. Its destructor drops the Sistema before the lock and leaves the data
 * tables to the process exit.
 */
#include "contexto_cli.h"

#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "desenho_relatorio.h"
#include "viewer/arquivo_protocolos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace brenvo::cli {

// Each text is flushed at once, so lines written to stdout and to stderr keep their order when
// both reach the same terminal or log.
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

// Always answers kSaidaNaoExecutou, so a command can return the call directly.
int ErroDeUso(const QString& problema, const QString& sintaxe) {
    ImprimeErro(problema);
    ImprimeErro(QStringLiteral("Uso: brenvo-cli %1").arg(sintaxe));
    return kSaidaNaoExecutou;
}

QString ArgumentosAMais(const QStringList& sobra) {
    return QStringLiteral("Argumentos a mais: %1").arg(sobra.join(QLatin1Char(' ')));
}

// The icon is ignored. A blank line closes each message so blocks stay apart. Output goes to
// stderr when mensagensNaSaidaDeErro is set, as midias sets it.
void InteracaoTerminal::Mensagem(const QString& texto, const QString& titulo, Icone) {
    const auto imprime = mensagensNaSaidaDeErro ? ImprimeErro : Imprime;
    if (!titulo.isEmpty()) imprime(QStringLiteral("[") + titulo + QStringLiteral("]"));
    imprime(texto);
    imprime(QString());
}

// Reads one line of at most 1023 bytes. End of input or a read error gives an empty string, which
// Pergunta takes as No and PedeTexto as "keep the current value".
static QString LeLinhaTerminal() {
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, stdin)) return QString();
    return QString::fromLocal8Bit(buf).trimmed();
}

// --sim wins even on a terminal and is echoed as "> Sim". Only "s", "sim" or "y" typed in any case
// count as Yes, so an empty line is No. Without a terminal the answer is No and it is echoed.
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

// Without a terminal it answers false and leaves valor untouched. The current value is shown in
// brackets as the default, and an empty line keeps it.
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

// Status text goes only to stderr and only when mostraStatus is set, so standard output stays for
// the command's own output.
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

// Once a Sistema exists it is returned as it is, whatever acesso this call asks for.
Sistema* ContextoCli::AbreSistema(Acesso acesso) {
    if (sistema_) return sistema_.get();
    bool leitura = acesso == Acesso::Leitura;
    // Only the write modes try the lock. With EscritaSePossivel a refusal falls back to read-only;
    // with Escrita the refusal is printed and null returned.
    if (!leitura) {
        ReservaPasta r = ReservaPastaTrabalho(pasta, DonoPasta::Comando);
        if (r.trava) {
            trava_ = std::move(r.trava);
        } else if (acesso == Acesso::EscritaSePossivel) {
            leitura = true;
        } else {
            ImprimeErro(MensagemPastaRecusadaAoComando(r, pasta));
            return nullptr;
        }
    }
    sistema_ = CriaSistema(ui, pasta, ambiente, leitura);
    // A command that may read protocols back archives them with their PDF (drawing needs the GUI
    // application main() starts for those commands).
    if (!leitura && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        LigaArquivoProtocolos(*sistema_, RetornaTituloAplicacao(), SalvaPaginaPdf);
    return sistema_.get();
}

// The Sistema is reset before the lock, so the workspace stays held while the Sistema is torn
// down.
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

// Any std::exception from creating the folders becomes a printed message and a null answer, so
// callers need only test for null.
Sistema* AbreComPastas(ContextoCli& ctx, Acesso acesso) {
    Sistema* s = ctx.AbreSistema(acesso);
    if (!s) return nullptr;
    try {
        CriaDiretorios(*s);
    } catch (const std::exception& e) {
        ImprimeErro(QString::fromUtf8(e.what()));
        return nullptr;
    }
    return s;
}

Sistema* AbreComoJanelaPrincipal(ContextoCli& ctx, Acesso acesso) {
    Sistema* s = AbreComPastas(ctx, acesso);
    if (!s) return nullptr;
    // An empty ctx.modo leaves the stored operating mode in force.
    CarregaModoOperacional(*s, ctx.modo);
    // A register that did not load whole is never written; nothing can be changed safely then.
    if (!RecuperaBackupDeclarante(*s)) return nullptr;
    // The declarant count is taken only after the register has been recovered, so it matches what
    // was loaded.
    s->Declarante.Quantidade = s->dados->cdsDeclarantes.QuantidadeRegistros();
    PreparaListaDeclarantes(*s);
    return s;
}

// The help text lists commands in this order, and main's lookup keeps the last command with a
// given name.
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
