// Brenvo, the desktop program.

#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "base/ambiente.h"
#include "interacao_qt.h"
#include "sistema/sistema.h"
#include "tfprincipal.h"
#include "tfvisualizatexto.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>

using namespace brenvo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    gui::CarregaTraducoesQt(app);
    gui::InteracaoQt ui;

    // One instance per executable name; the refused copy creates no window.
    const Ambiente ambiente = Ambiente::DoProcesso();
    bool recusada = false;
    auto trava = IniciaInstanciaUnica(QCoreApplication::applicationFilePath(), ambiente, ui, &recusada);
    if (recusada) return 0;

    QApplication::setApplicationName(QStringLiteral("Brenvo"));

    // The program takes no arguments but --pasta.
    QCommandLineParser parser;
    const QCommandLineOption optPasta(QStringLiteral("pasta"), QStringLiteral("pasta de trabalho"),
                                      QStringLiteral("DIR"));
    parser.addOption(optPasta);
    parser.parse(QCoreApplication::arguments());

    // The workspace is the window's for its whole life: no command writes in it meanwhile.
    const QString pasta = RetornaDirCorrente(parser.value(optPasta), ambiente);
    const auto travaPasta =
        ReservaPastaDaJanela(pasta, QCoreApplication::applicationFilePath(), ui, &recusada);
    if (recusada) return 0;

    const auto criado = CriaSistema(ui, pasta, ambiente);
    Sistema& sistema = *criado;
    try {
        gui::TfPrincipal principal(sistema);
        ui.DefineJanelaPrincipal(principal.PainelStatus(), principal.BarraProgresso());
        gui::TfVisualizaTexto visualizaTexto(sistema, &principal);
        ui.mostraTexto = [&visualizaTexto](const QString& titulo, const QString& texto) {
            visualizaTexto.Mostra(titulo, texto);
        };
        principal.show();
        const int r = app.exec();
        ui.mostraTexto = nullptr;
        ui.DefineJanelaPrincipal(nullptr, nullptr);
        return r;
    } catch (const std::exception& e) {
        // A working folder that cannot be made: nothing can be done in this workspace.
        ui.Mensagem(QString::fromUtf8(e.what()), QString(), Icone::Erro);
        return 1;
    }
}
