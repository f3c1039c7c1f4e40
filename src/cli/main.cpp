// brenvo-cli: the program's operations from a terminal, for a dairy's batch jobs and scripted checks.

#include "contexto_cli.h"

#include "app/inicializacao.h"
#include "base/versao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstring>
#include <memory>

using namespace brenvo;
using namespace brenvo::cli;

namespace {

QString TextoAjuda(const QList<Comando>& comandos) {
    QString t;
    t += QStringLiteral("Brenvo %1 - declaração mensal de recebimentos de leite\n\n").arg(VersaoAtual());
    t += QStringLiteral("Uso: brenvo-cli [opções globais] COMANDO [argumentos] [opções]\n\n");
    t += QStringLiteral("Opções globais (antes ou depois do comando):\n");
    t += QStringLiteral("  --pasta DIR   pasta de trabalho; padrão: BRENVO_PASTA ou ~/.local/share/brenvo\n");
    t += QStringLiteral("  --modo H|P    modo operacional desta execução: H Homologação, P Produção\n");
    t += QStringLiteral("  --sim         responde Sim a todas as perguntas\n");
    t += QStringLiteral("  -h, --help    esta ajuda\n");
    t += QStringLiteral("  -v, --version versão do programa\n\n");
    t += QStringLiteral("Comandos:\n");
    for (const Comando& c : comandos) {
        t += QStringLiteral("  %1 %2\n").arg(c.nome, c.sintaxe);
        t += QStringLiteral("      %1\n").arg(c.resumo);
    }
    t += QStringLiteral("\nSaída: 0 concluído; 1 dados recusados; 2 o comando não pôde ser executado.");
    return t;
}

// Drawing a page needs fonts, hence a GUI application: protocolo draws one, and the commands that may read
// protocols back (the hand-over, the media list, a generation over a copy with a pending protocol) draw
// the ones they archive; the other commands run without one. A value equal to a command's name only
// costs the GUI start-up, never a failure.
bool DesenhaPaginas(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        for (const char* comando : {"protocolo", "transmitir", "midias", "gerar-midia", "demo"})
            if (std::strcmp(argv[i], comando) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<QCoreApplication> app;
    if (DesenhaPaginas(argc, argv)) {
        // No window is ever shown: no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("brenvo-cli"));
    QCoreApplication::setApplicationVersion(VersaoAtual());

    const QList<Comando> comandos = TodosOsComandos();

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption optPasta(QStringLiteral("pasta"), QStringLiteral("pasta de trabalho"),
                                      QStringLiteral("DIR"));
    const QCommandLineOption optModo(QStringLiteral("modo"), QStringLiteral("modo operacional"),
                                     QStringLiteral("H|P"));
    const QCommandLineOption optSim(QStringLiteral("sim"), QStringLiteral("responde Sim"));
    const QCommandLineOption optAjuda(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("ajuda"));
    const QCommandLineOption optVersao(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("versão"));
    parser.addOptions({optPasta, optModo, optSim, optAjuda, optVersao});
    // Every command's options are known up front, so they may stand anywhere on the line.
    QStringList jaDeclaradas;
    for (const Comando& c : comandos)
        for (const QCommandLineOption& o : c.opcoes)
            if (!jaDeclaradas.contains(o.names().first())) {
                jaDeclaradas << o.names().first();
                parser.addOption(o);
            }

    if (!parser.parse(QCoreApplication::arguments())) {
        ImprimeErro(parser.errorText());
        ImprimeErro(QStringLiteral("Use brenvo-cli --help para ver os comandos."));
        return kSaidaNaoExecutou;
    }
    if (parser.isSet(optVersao)) {
        Imprime(VersaoAtual());
        return kSaidaOk;
    }
    QStringList posicionais = parser.positionalArguments();
    if (parser.isSet(optAjuda) || posicionais.isEmpty()) {
        Imprime(TextoAjuda(comandos));
        return posicionais.isEmpty() && !parser.isSet(optAjuda) ? kSaidaNaoExecutou : kSaidaOk;
    }

    const QString nome = posicionais.takeFirst();
    const Comando* comando = nullptr;
    for (const Comando& c : comandos)
        if (c.nome == nome) comando = &c;
    if (!comando) {
        ImprimeErro(QStringLiteral("Comando desconhecido: %1").arg(nome));
        ImprimeErro(QStringLiteral("Use brenvo-cli --help para ver os comandos."));
        return kSaidaNaoExecutou;
    }

    ContextoCli ctx;
    ctx.ambiente = Ambiente::DoProcesso();
    ctx.parser = &parser;
    ctx.argumentos = posicionais;
    ctx.ui.simParaTudo = parser.isSet(optSim);
    ctx.pasta = RetornaDirCorrente(parser.value(optPasta), ctx.ambiente);
    if (parser.isSet(optModo)) {
        ctx.modo = parser.value(optModo).trimmed().toUpper();
        if (ctx.modo != QLatin1String("H") && ctx.modo != QLatin1String("P")) {
            ImprimeErro(QStringLiteral("Modo inválido: %1 (use H ou P)").arg(parser.value(optModo)));
            return kSaidaNaoExecutou;
        }
    }
    return comando->executa(ctx);
}
