// visualizar: a media as the viewer shows it, on the terminal: its text listing or its XML.

#include "contexto_cli.h"

#include "base/compressao.h"
#include "transmission/lista_midias.h"
#include "viewer/visualizador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace brenvo::cli {

namespace {

const QString kSintaxe = QStringLiteral("visualizar MIDIA.zib [--texto | --xml]");

int Visualizar(ContextoCli& ctx) {
    const QStringList& args = ctx.argumentos;
    if (args.isEmpty()) return ErroDeUso(QStringLiteral("Informe a mídia (.zib)."), kSintaxe);
    if (args.size() > 1) return ErroDeUso(ArgumentosAMais(args.mid(1)), kSintaxe);
    const bool xml = ctx.parser->isSet(QStringLiteral("xml"));
    if (xml && ctx.parser->isSet(QStringLiteral("texto")))
        return ErroDeUso(QStringLiteral("Escolha --texto ou --xml."), kSintaxe);
    // Only reads: it runs beside the window and on a read-only workspace, so the media is expanded
    // outside the workspace (the window's viewer keeps its own copy there).
    Sistema* s = AbreComoJanelaPrincipal(ctx, Acesso::Leitura);
    if (!s) return kSaidaNaoExecutou;
    const QTemporaryDir temporaria;
    if (!temporaria.isValid()) {
        ImprimeErro(QStringLiteral("Não foi possível criar uma pasta temporária: ") +
                    temporaria.errorString());
        return kSaidaNaoExecutou;
    }

    const QString zib = LocalizaMidia(*s, args[0]);
    if (zib.isEmpty()) {
        s->ui.Mensagem(QStringLiteral("Arquivo não localizado!"));
        return kSaidaDadosRecusados;
    }
    const QString copia = temporaria.filePath(kArquivoTempoImpress);
    try {
        Descomprimir(zib, copia, kLimiteExpansaoMidia);
    } catch (const ErroCompressao& e) {
        s->ui.Mensagem(QStringLiteral("Erro ao descompactar o arquivo!"));
        ImprimeErro(e.motivo());
        return kSaidaDadosRecusados;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_file(QFile::encodeName(copia).constData());
    if (!r) {
        s->ui.Mensagem(QString::fromUtf8(r.description()));
        return kSaidaDadosRecusados;
    }
    if (xml) {
        QFile f(copia);
        if (!f.open(QIODevice::ReadOnly)) {
            ImprimeErro(f.errorString());
            return kSaidaNaoExecutou;
        }
        // The media declares ISO-8859-1.
        Imprime(QString::fromLatin1(f.readAll()).trimmed());
        return kSaidaOk;
    }
    EstadoVisualizador v;
    CarregaVisualizador(*s, v, doc);
    // A media without movement or without producers has only its XML to show (the reason was told).
    if (v.linhasTexto.isEmpty()) return kSaidaDadosRecusados;
    Imprime(v.linhasTexto.join(QLatin1Char('\n')));
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosVisualizacao() {
    return {
        {QStringLiteral("visualizar"),
         QStringLiteral("MIDIA.zib [--texto | --xml]"),
         QStringLiteral(
             "mostra uma mídia (um nome em Arquivos_ZIB ou um caminho) como a listagem de conferência "
             "do visualizador (padrão) ou como o XML"),
         {QCommandLineOption(QStringLiteral("texto"), QStringLiteral("a listagem de conferência (padrão)")),
          QCommandLineOption(QStringLiteral("xml"), QStringLiteral("o XML da mídia"))},
         Visualizar},
    };
}

} // namespace brenvo::cli
