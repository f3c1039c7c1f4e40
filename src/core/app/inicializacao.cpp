/*
 * Builds the run's Sistema and supplies start-up tests that read the clock through s.Agora and
 * settings through s.CONFIG, with no window involved. CriaSistema installs the table rules before
 * anything else touches the Sistema, then clears a killed run's leftovers unless the workspace is
 * only read. The other functions are independent checks and message texts that the caller
 * combines: loading and storing the mode, developer gates over configured values, the
 * single-instance lock, the nightly close and the first-use path test.
 */
#include "app/inicializacao.h"

#include "app/regras_tabelas.h"
#include "util/arquivos.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace brenvo {

std::unique_ptr<Sistema> CriaSistema(Interacao& ui, const QString& dirCorrente, Ambiente ambiente,
                                     bool somenteLeitura) {
    auto s = std::make_unique<Sistema>(ui, dirCorrente, std::move(ambiente), somenteLeitura);
    // Done before the Sistema is returned, so no caller ever holds one whose tables lack their
    // rules.
    InstalaRegrasTabelas(*s);
    // Another program may be working in a workspace that is only read: its files are its own.
    if (!somenteLeitura) RemoveSobrasDeExecucao(s->DirCorrente, QDateTime::currentDateTime());
    return s;
}

void RemoveSobrasDeExecucao(const QString& dirCorrente, const QDateTime& agora) {
    const QDir raiz(dirCorrente);
    // The workspace root and each listed working folder are handed to the writer's cleanup one by
    // one; folders not in the list are not passed.
    RemoveTemporariosDeGravacao(raiz.path());
    for (const char* pasta : {"Exemplos", "Arquivos_FonteDados", "Arquivos_Salvos", "Arquivos_XLS",
                              "Arquivos_XML", "Arquivos_ZIB", "Arquivos_BIN"})
        RemoveTemporariosDeGravacao(raiz.filePath(QLatin1String(pasta)));
    for (const char* nome : {"TempoEnvio.txt", "Tempo.txt", "TempoXml.xml", "TempoImpress.xml"}) {
        const QFileInfo fi(raiz.filePath(QLatin1String(nome)));
        // secsTo is negative when the file's time is after agora, so a file stamped in the future
        // is kept; a file modified 599 seconds ago is kept, one modified 600 seconds ago is
        // removed.
        if (fi.isFile() && fi.lastModified().secsTo(agora) >= 600) QFile::remove(fi.absoluteFilePath());
    }
}

QString RetornaDirCorrente(const QString& pastaPedida, const Ambiente& ambiente) {
    // Precedence is the explicit request, then the environment's folder, then the user data
    // folder; a relative path is made absolute against the process's current directory.
    if (!pastaPedida.isEmpty()) return QFileInfo(pastaPedida).absoluteFilePath();
    if (!ambiente.pasta.isEmpty()) return QFileInfo(ambiente.pasta).absoluteFilePath();
    return PastaDadosUsuario(QStringLiteral("brenvo"));
}

QString PastaDadosUsuario(const QString& nome) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Used only when Qt reports no writable data location.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(nome);
}

void AtualizaModoOperacional(Sistema& s) {
    s.Parametros.Hoje = s.Agora();
}

void CarregaModoOperacional(Sistema& s, const QString& modoPedido) {
    if (modoPedido == QLatin1String("P")) {
        s.ModoOperacional = moModoOperacionalProducao;
    } else if (modoPedido == QLatin1String("H")) {
        s.ModoOperacional = moModoOperacionalHomologacao;
    } else {
        // Any stored value other than the production constant selects homologation; a missing key
        // reads as 0, which selects production only if that constant is 0.
        const int i = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("IndexModoOperacao"), 0);
        s.ModoOperacional =
            (i == moModoOperacionalProducao) ? moModoOperacionalProducao : moModoOperacionalHomologacao;
    }
}

void GravaModoOperacional(Sistema& s) {
    try {
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("IndexModoOperacao"), s.ModoOperacional);
    } catch (const std::exception&) {
    }
}

// Our own choices for the gates' values; a site changes them in CONFIG.ini.
QString ContaDesenvolvedorConfigurada(const Sistema& s) {
    return s.CONFIG.LeTexto(kSecaoDesenvolvimento, QStringLiteral("ContaDesenvolvedor"),
                            QStringLiteral("brenvo.dev"));
}

QString GrupoDesenvolvedoresConfigurado(const Sistema& s) {
    return s.CONFIG.LeTexto(kSecaoDesenvolvimento, QStringLiteral("GrupoDesenvolvedores"),
                            QStringLiteral("brenvo.dev/brenvo.suporte"));
}

QString IpEstacaoDesenvolvimentoConfigurado(const Sistema& s) {
    return s.CONFIG.LeTexto(kSecaoDesenvolvimento, QStringLiteral("IpEstacaoDesenvolvimento"),
                            QStringLiteral("10.10.1.15"));
}

bool EhContaDesenvolvedor(const Sistema& s, const QString& usuario) {
    const QString conta = ContaDesenvolvedorConfigurada(s);
    // An empty configured account turns the gate off, even for an empty user name.
    return !conta.isEmpty() && usuario == conta;
}

bool EhGrupoDesenvolvedores(const Sistema& s, const QString& usuario) {
    const QString u = usuario.toLower();
    // contains is a substring test on the whole configured text, so any lower-cased user found
    // anywhere in it passes; upper-case letters in the configured text are never matched.
    return !u.isEmpty() && GrupoDesenvolvedoresConfigurado(s).contains(u);
}

bool EhRedeFabricante(const QString& dominio) {
    // The literal is shorter than 30 characters, so this amounts to exact, case-sensitive equality
    // with it.
    return dominio.left(30) == QLatin1String("BRAMOTA");
}

bool EhEstacaoDesenvolvimento(const Sistema& s, const QString& dominio, const QString& ip) {
    // Both the network and the configured address must match; either alone fails.
    return EhRedeFabricante(dominio) && ip == IpEstacaoDesenvolvimentoConfigurado(s);
}

bool SeletorModoHabilitado(const QDate& hoje, bool redeFabricante) {
    return hoje >= QDate(2023, 7, 1) || redeFabricante;
}

QString MensagemInstanciaExistente(const QString& nomeExecutavel) {
    return QStringLiteral("Já existe uma instância desta aplicação ") + nomeExecutavel +
           QStringLiteral(" em uso!");
}

std::unique_ptr<QLockFile> TravaInstanciaUnica(const QString& nomeExecutavel, const Ambiente& ambiente,
                                               bool* outraInstancia) {
    if (outraInstancia) *outraInstancia = false;
    QDir().mkpath(PastaTravas(ambiente));
    auto trava = std::make_unique<QLockFile>(CaminhoTrava(ambiente, nomeExecutavel));
    // tryLock(0) answers at once without waiting.
    trava->setStaleLockTime(0);
    if (trava->tryLock(0)) return trava;
    // Only LockFailedError means another process holds the lock; any other error falls through and
    // returns an unlocked QLockFile, so the result can be non-null without the lock being held.
    if (trava->error() == QLockFile::LockFailedError) {
        if (outraInstancia) *outraInstancia = true;
        return nullptr;
    }
    // The test failed in some other way: it counts as not in use.
    return trava;
}

bool DeveFecharDeMadrugada(const QDateTime& agora, const QDate& ultimoFechamento) {
    // hour() == 1 covers the whole hour. A null stored date never equals a valid current date, so
    // the first run inside that hour closes.
    return agora.time().hour() == 1 && ultimoFechamento != agora.date();
}

bool VerificaFechamentoNoturno(Sistema& s) {
    const QDateTime agora = s.Agora();
    const QDate ultimo = s.CONFIG.LeData(kSecaoParametros, QStringLiteral("Shoutdown"));
    if (!DeveFecharDeMadrugada(agora, ultimo)) return false;
    try {
        // The day is recorded before answering, so a run started again in the same hour does not
        // close; a failed write still answers true.
        s.CONFIG.GravaData(kSecaoParametros, QStringLiteral("Shoutdown"), agora.date());
    } catch (const std::exception&) {
    }
    return true;
}

QString TrechoCaminhoInstalacao(const QString& dirCorrente) {
    const QString c = dirCorrente.toLower();
    qsizetype p = c.indexOf(QStringLiteral("\\qor"));
    const qsizetype q = c.indexOf(QStringLiteral("/qor"));
    // The earlier of the two separators wins. For example, "/opt/my app/qor/bin" gives q = 11 and
    // the part "/qor/bin", so the blank before it is not counted.
    if (p < 0 || (q >= 0 && q < p)) p = q;
    return p >= 0 ? c.mid(p) : c;
}

bool CaminhoInstalacaoComEspaco(const QString& dirCorrente) {
    return TrechoCaminhoInstalacao(dirCorrente).contains(QLatin1Char(' '));
}

QString MensagemPrimeiroUso() {
    return QStringLiteral(
        "Aplicativo em fase inicial de uso!\n\nClique OK para cadastrar os dados básicos da empresa na "
        "qualidade de "
        "declarante responsável pelas informações relativas ao brenvo.\n\nOrientações disponíveis no Manual, "
        "acessível pela página principal do aplicativo.");
}

QString MensagemCaminhoComEspaco(const QString& dirCorrente) {
    return QStringLiteral("A pasta indicada para instalação deste aplicativo (") + dirCorrente +
           QStringLiteral(
               ") foi redefinida com ocorrência de espaço(s) no seu nome. Espaços no nome da pasta implica "
               "em erro ao tentar transmitir os arquivos gerados pelo programa VEXQOR, após gerados com "
               "essa finalidade.") +
           QStringLiteral("\n\n") +
           QStringLiteral(
               "O aplicativo será fechado para permitir essa manutenção de correção antes que seja "
               "iniciada a sua fase operacional");
}

} // namespace brenvo
