// Draws the main window of a workspace into a PNG, for looking at the layout without a display (and for
// the pictures of the user manual):
//   QT_QPA_PLATFORM=offscreen BRENVO_REDE=1 captura_janela --pasta DIR --saida janela.png
//       [--aba lista|cadastro|preparacao|conferencia|graficos|midias]
//       [--importar ARQUIVO [--dialogo dialogo.png] [--relatorio relatorio.png]] [--visualizacao 0|1|2]
//       [--midia NOME.zib --visualizador visualizador.png] [--tamanho 1100x680]
// --importar runs the import button's road on a file of the workspace's source folder: the source-file
// dialog is chosen and confirmed as a user would, every question answered Yes; --dialogo draws that
// dialog just before "Confirmar"; --relatorio draws the error report of a refused import in the text
// window (the import then counts as done). --midia opens a media of Arquivos_ZIB in the media viewer and
// --visualizador draws it. Messages go to the standard error, not to boxes (the activation's first-use
// message would wait for a click).
// With --tela it draws nothing itself and saves the whole screen instead (the real program running on
// the same X display, e.g. under xvfb-run).

#include "app/inicializacao.h"
#include "base/compressao.h"
#include "base/interacao.h"
#include "import/nome_arquivo_fonte.h"
#include "sistema/sistema.h"
#include "tfprincipal.h"
#include "tfselecionaarquivofonte.h"
#include "tfvisualizador.h"
#include "tfvisualizatexto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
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
        ultimoTexto = texto;
    }
    QString ultimoTexto; // the last report shown
};

// A window drawn at a given size, after its events have run.
bool Grava(QWidget& w, const QString& png) {
    QApplication::processEvents();
    if (w.grab().save(png)) return true;
    std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(png));
    return false;
}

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
    const QCommandLineOption relatorio(QStringLiteral("relatorio"),
                                       QStringLiteral("PNG do relatório de erros da importação"),
                                       QStringLiteral("PNG"));
    const QCommandLineOption midia(QStringLiteral("midia"), QStringLiteral("mídia de Arquivos_ZIB"),
                                   QStringLiteral("NOME"));
    const QCommandLineOption visualizador(QStringLiteral("visualizador"),
                                          QStringLiteral("PNG do visualizador da mídia"),
                                          QStringLiteral("PNG"));
    const QCommandLineOption tamanho(QStringLiteral("tamanho"),
                                     QStringLiteral("largura x altura da janela (padrão 1100x680)"),
                                     QStringLiteral("LxA"));
    parser.addOptions(
        {pasta, saida, aba, importar, dialogo, visualizacao, tela, relatorio, midia, visualizador, tamanho});
    parser.process(app);
    if (parser.isSet(tela) && parser.isSet(saida))
        return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(saida)) ? 0 : 1;
    if (!parser.isSet(pasta) || !parser.isSet(saida)) {
        std::fprintf(stderr, "uso: captura_janela --pasta DIR --saida PNG "
                             "[--aba lista|cadastro|preparacao|conferencia|graficos|midias] "
                             "[--importar ARQUIVO [--dialogo PNG] [--relatorio PNG]] [--visualizacao 0|1|2] "
                             "[--midia NOME --visualizador PNG]\n");
        return 2;
    }
    InteracaoCaptura ui;
    const auto criado = CriaSistema(ui, parser.value(pasta), Ambiente::DoProcesso());
    Sistema& sistema = *criado;
    gui::TfPrincipal janela(sistema);
    const QStringList medidas = parser.value(tamanho).split(QLatin1Char('x'));
    if (medidas.size() == 2 && medidas[0].toInt() > 0 && medidas[1].toInt() > 0)
        janela.resize(medidas[0].toInt(), medidas[1].toInt());
    else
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
        if (parser.isSet(relatorio)) {
            // The report as the text window shows it, over the main window.
            if (ui.ultimoTexto.isEmpty()) {
                std::fprintf(stderr, "a importação de %s não mostrou relatório\n", qPrintable(nome));
                return 1;
            }
            gui::TfVisualizaTexto texto(sistema, &janela);
            texto.DefineTexto(ui.ultimoTexto);
            texto.show();
            texto.resize(1000, 560); // showing sizes it to the screen

            if (!Grava(texto, parser.value(relatorio))) return 1;
        } else if (!escolhido || sistema.dados->cdsProdutores.Vazia()) {
            std::fprintf(stderr, "não foi possível importar %s\n", qPrintable(nome));
            return 1;
        }
    }
    if (parser.value(aba) == QLatin1String("cadastro"))
        janela.findChild<QTabWidget*>(QStringLiteral("pgcDeclarantes"))->setCurrentIndex(1);
    // The page as it looks after an import, whatever the tables hold.
    const QString qualAba = parser.value(aba);
    if (qualAba == QLatin1String("preparacao") || qualAba == QLatin1String("conferencia") ||
        qualAba == QLatin1String("graficos")) {
        sistema.tela.pagina = PaginaPrincipal::Preparacao;
        janela.EspelhaEstado();
    }
    if (qualAba == QLatin1String("conferencia") || qualAba == QLatin1String("graficos")) {
        janela.findChild<QTabWidget*>(QStringLiteral("pgcMovimentacao"))
            ->setCurrentIndex(qualAba == QLatin1String("conferencia") ? 1 : 2);
        QApplication::processEvents();
        if (auto* conferir = janela.findChild<QPushButton*>(QStringLiteral("btnConferir")))
            if (qualAba == QLatin1String("conferencia")) conferir->click();
    }
    // The media page, as its tab opens it (the media list read from Arquivos_ZIB).
    if (qualAba == QLatin1String("midias"))
        janela.findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"))->setCurrentIndex(2);
    if (parser.isSet(visualizacao)) {
        const int item = parser.value(visualizacao).toInt();
        const auto itens = janela.findChild<QWidget*>(QStringLiteral("rgTipoDadosSelecionados"))
                               ->findChildren<QAbstractButton*>();
        if (item >= 0 && item < itens.size()) itens[item]->click();
    }
    if (!Grava(janela, parser.value(saida))) return 1;

    if (parser.isSet(midia) && parser.isSet(visualizador)) {
        // The media expanded as the media page's double click expands it, shown as the viewer opens it.
        const QString zib =
            QDir(sistema.DirCorrente).filePath(QStringLiteral("Arquivos_ZIB/") + parser.value(midia));
        const QString xml = QDir(sistema.DirCorrente).filePath(QStringLiteral("TempoImpress.xml"));
        try {
            Descomprimir(zib, xml);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        gui::TfVisualizador v(sistema, &janela);
        if (!v.CarregaDocumento(xml)) return 1;
        v.resize(1100, 680);
        v.show();
        v.Ativa();
        if (!Grava(v, parser.value(visualizador))) return 1;
    }
    return 0;
}
