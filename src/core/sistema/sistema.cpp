#include "sistema/sistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace brenvo {

namespace {

QString ComSeparador(const QString& pasta) {
    QString p = QDir::cleanPath(QDir(pasta).absolutePath());
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

} // namespace

Sistema::Sistema(Interacao& interacao, const QString& dirCorrente, Ambiente amb, bool leitura)
    : ui(interacao), ambiente(std::move(amb)), somenteLeitura(leitura) {
    if (ambiente.agora) {
        // A fixed start that still moves on, so timers and the current day behave as in real use.
        auto inicio = std::make_shared<QElapsedTimer>();
        inicio->start();
        const QDateTime base = *ambiente.agora;
        relogio = [base, inicio]() { return base.addMSecs(inicio->elapsed()); };
    } else {
        relogio = []() { return QDateTime::currentDateTime(); };
    }

    // Data module creation: the installation folder, CONFIG.ini, the register's path.
    DirCorrente = ComSeparador(dirCorrente);
    if (somenteLeitura) {
        configAberto = CONFIG.AbreSomenteLeitura(DirCorrente + QStringLiteral("CONFIG.ini"));
        // Whatever was read is never written back.
        CadastroDeclarantesBloqueado = true;
    } else {
        QDir().mkpath(DirCorrente);
        configAberto = CONFIG.Abre(DirCorrente + QStringLiteral("CONFIG.ini"));
    }
    if (!configAberto && !somenteLeitura)
        ui.Mensagem(
            QStringLiteral("Erro: Create-CONFIG.Ini - Ocorreu um erro ao criar o arquivo CONFIG.INI!\n"
                           "Provável restrição de privilégios de gravação na pasta da aplicação."));
    dados = std::make_unique<ModuloDados>();
    Parametros.ArquivoDeclarante_txt = DirCorrente + QStringLiteral("Declarantes.txt");
    Parametros.Hoje = Agora();
}

Sistema::~Sistema() = default;

bool IsFileInUse(Sistema& s, const QString& FileName) {
    try {
        const QFileInfo info(FileName);
        if (!info.exists() || info.isDir()) return false;
        const QString nome = info.fileName();
        if (s.travasEmUso.count(nome)) return true;
        QDir().mkpath(PastaTravas(s.ambiente));
        auto trava = std::make_unique<QLockFile>(CaminhoTrava(s.ambiente, nome));
        trava->setStaleLockTime(0); // a lock is stale only when its process is gone
        if (trava->tryLock(0)) {
            s.travasEmUso.emplace(nome, std::move(trava));
            return false;
        }
        return trava->error() == QLockFile::LockFailedError;
    } catch (...) {
        return false;
    }
}

} // namespace brenvo
