// Draws the main window of a workspace into a PNG, for looking at the layout without a display:
//   QT_QPA_PLATFORM=offscreen BRENVO_REDE=1 captura_janela --pasta DIR --saida janela.png [--aba cadastro]
// Messages are not shown (the activation's first-use message would wait for a click).
// With --tela it draws nothing itself and saves the whole screen instead (the real program running on
// the same X display, e.g. under xvfb-run).

#include "app/interacao.h"
#include "app/sistema.h"
#include "tfprincipal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>

using namespace brenvo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("pasta de trabalho"),
                                   QStringLiteral("DIR"));
    const QCommandLineOption saida(QStringLiteral("saida"), QStringLiteral("arquivo PNG"),
                                   QStringLiteral("PNG"));
    const QCommandLineOption aba(QStringLiteral("aba"), QStringLiteral("lista, cadastro ou preparacao"),
                                 QStringLiteral("ABA"));
    const QCommandLineOption tela(QStringLiteral("tela"), QStringLiteral("grava a tela inteira"));
    parser.addOptions({pasta, saida, aba, tela});
    parser.process(app);
    if (parser.isSet(tela) && parser.isSet(saida))
        return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(saida)) ? 0 : 1;
    if (!parser.isSet(pasta) || !parser.isSet(saida)) {
        std::fprintf(stderr,
                     "uso: captura_janela --pasta DIR --saida PNG [--aba lista|cadastro|preparacao]\n");
        return 2;
    }
    InteracaoSilenciosa ui;
    Sistema sistema(ui, parser.value(pasta), Ambiente::DoProcesso());
    gui::TfPrincipal janela(sistema);
    janela.resize(1100, 680);
    janela.show();
    janela.Ativa();
    if (parser.value(aba) == QLatin1String("cadastro"))
        janela.findChild<QTabWidget*>(QStringLiteral("pgcDeclarantes"))->setCurrentIndex(1);
    // The page as it looks after an import, whatever the tables hold.
    if (parser.value(aba) == QLatin1String("preparacao")) {
        sistema.tela.pagina = PaginaPrincipal::Preparacao;
        janela.EspelhaEstado();
    }
    QApplication::processEvents();
    if (!janela.grab().save(parser.value(saida))) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(parser.value(saida)));
        return 1;
    }
    return 0;
}
