// Draws the main window of a workspace into a PNG, for looking at the layout without a display:
//   QT_QPA_PLATFORM=offscreen BRENVO_REDE=1 captura_janela --pasta DIR --saida janela.png
//       [--aba lista|cadastro|preparacao] [--importar ARQUIVO [--dialogo dialogo.png]] [--visualizacao 0|1|2]
// --importar runs the import button's road on a file of the workspace's source folder: the source-file
// dialog is chosen and confirmed as a user would, every question answered Yes; --dialogo draws that
// dialog just before "Confirmar". Messages go to the standard error, not to boxes (the activation's
// first-use message would wait for a click).
// With --tela it draws nothing itself and saves the whole screen instead (the real program running on
// the same X display, e.g. under xvfb-run).

#include "app/inicializacao.h"
#include "base/interacao.h"
#include "import/nome_arquivo_fonte.h"
#include "sistema/sistema.h"
#include "tfprincipal.h"
#include "tfselecionaarquivofonte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace brenvo;

namespace {

// Shows nothing, answers Yes, and tells the standard error what a user would have read.
class InteracaoCaptura : public InteracaoSilenciosa {
public:
    void Mensagem(const QString& texto, const QString&, Icone) override {
        std::fprintf(stderr, "%s\n\n", qPrintable(texto));
    }
    bool Pergunta(const QString&, const QString&) override { return true; }
    void MostraTexto(const QString& titulo, const QString& texto) override {
        std::fprintf(stderr, "[%s]\n%s\n", qPrintable(titulo), qPrintable(texto));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("pasta de trabalho"),
                                   QStringLiteral("DIR"));
    const QCommandLineOption saida(QStringLiteral("saida"), QStringLiteral("arquivo PNG"),
                                   QStringLiteral("PNG"));
    const QCommandLineOption aba(QStringLiteral("aba"), QStringLiteral("lista, cadastro ou preparacao"),
                                 QStringLiteral("ABA"));
    const QCommandLineOption importar(QStringLiteral("importar"),
                                      QStringLiteral("arquivo-fonte da pasta Arquivos_FonteDados"),
                                      QStringLiteral("ARQUIVO"));
    const QCommandLineOption dialogo(
        QStringLiteral("dialogo"), QStringLiteral("PNG da seleção do arquivo-fonte"), QStringLiteral("PNG"));
    const QCommandLineOption visualizacao(QStringLiteral("visualizacao"),
                                          QStringLiteral("0 produtores, 1 recebimentos, 2 notas fiscais"),
                                          QStringLiteral("N"));
    const QCommandLineOption tela(QStringLiteral("tela"), QStringLiteral("grava a tela inteira"));
    parser.addOptions({pasta, saida, aba, importar, dialogo, visualizacao, tela});
    parser.process(app);
    if (parser.isSet(tela) && parser.isSet(saida))
        return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(saida)) ? 0 : 1;
    if (!parser.isSet(pasta) || !parser.isSet(saida)) {
        std::fprintf(stderr, "uso: captura_janela --pasta DIR --saida PNG [--aba lista|cadastro|preparacao] "
                             "[--importar ARQUIVO [--dialogo PNG]] [--visualizacao 0|1|2]\n");
        return 2;
    }
    InteracaoCaptura ui;
    const auto criado = CriaSistema(ui, parser.value(pasta), Ambiente::DoProcesso());
    Sistema& sistema = *criado;
    gui::TfPrincipal janela(sistema);
    janela.resize(1100, 680);
    janela.show();
    janela.Ativa();

    if (parser.isSet(importar)) {
        const QString nome = parser.value(importar);
        gui::TfSelecionaArquivoFonte* d = janela.DialogoArquivoFonte();
        bool escolhido = false;
        // Inside the dialog's own loop: the file's format, every file of the IE, the file clicked.
        QTimer::singleShot(0, d, [&] {
            SelecaoArquivoFonte& sel = d->Selecao();
            sel.AlteraFormato(RetornaIndiceFormato(ExtensaoArquivo(nome)));
            sel.AlteraTodosArquivos(true);
            sel.ClicaArquivo(static_cast<int>(sel.estado.arquivos.indexOf(nome)));
            d->EspelhaEstado();
            escolhido = sel.estado.confirmarHabilitado;
            if (parser.isSet(dialogo)) d->grab().save(parser.value(dialogo));
            if (escolhido)
                d->findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
            else
                d->reject();
        });
        janela.findChild<QToolButton*>(QStringLiteral("btnImportar"))->click();
        if (!escolhido || sistema.dados->cdsProdutores.Vazia()) {
            std::fprintf(stderr, "não foi possível importar %s\n", qPrintable(nome));
            return 1;
        }
    }
    if (parser.value(aba) == QLatin1String("cadastro"))
        janela.findChild<QTabWidget*>(QStringLiteral("pgcDeclarantes"))->setCurrentIndex(1);
    // The page as it looks after an import, whatever the tables hold.
    if (parser.value(aba) == QLatin1String("preparacao")) {
        sistema.tela.pagina = PaginaPrincipal::Preparacao;
        janela.EspelhaEstado();
    }
    if (parser.isSet(visualizacao)) {
        const int item = parser.value(visualizacao).toInt();
        const auto itens = janela.findChild<QWidget*>(QStringLiteral("rgTipoDadosSelecionados"))
                               ->findChildren<QAbstractButton*>();
        if (item >= 0 && item < itens.size()) itens[item]->click();
    }
    QApplication::processEvents();
    if (!janela.grab().save(parser.value(saida))) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(parser.value(saida)));
        return 1;
    }
    return 0;
}
