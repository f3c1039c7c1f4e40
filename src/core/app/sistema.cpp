#include "app/sistema.h"

#include "data/regras_tabelas.h"

#include <QDir>
#include <QElapsedTimer>

namespace brenvo {

namespace {

QString ComSeparador(const QString& pasta) {
    QString p = QDir::cleanPath(QDir(pasta).absolutePath());
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

} // namespace

Sistema::Sistema(Interacao& interacao, const QString& dirCorrente, Ambiente amb)
    : ui(interacao), ambiente(std::move(amb)) {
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
    QDir().mkpath(DirCorrente);
    configAberto = CONFIG.Abre(DirCorrente + QStringLiteral("CONFIG.ini"));
    if (!configAberto)
        ui.Mensagem(QStringLiteral("Erro: Create-CONFIG.Ini - Ocorreu um erro ao criar o arquivo CONFIG.INI!\n"
                                   "Provável restrição de privilégios de gravação na pasta da aplicação."));
    dados = std::make_unique<ModuloDados>();
    InstalaRegrasTabelas(*this);
    Parametros.ArquivoDeclarante_txt = DirCorrente + QStringLiteral("Declarantes.txt");
    Parametros.Hoje = Agora();
}

Sistema::~Sistema() = default;

} // namespace brenvo
