// exportar: a generated media taken out as the three-sheet workbook or as one text file per table.

#include "contexto_cli.h"

#include "export/tabelas_midia.h"
#include "layout/carga_leiautes.h"
#include "sistema/configuracao.h"

#include <QDir>
#include <QFileInfo>

namespace brenvo::cli {

namespace {

const QString kSintaxe = QStringLiteral("exportar MIDIA.zib (--xlsx SAIDA.xlsx | --csv PASTA)");

// Needs exactly one positional argument, the media, and exactly one of --xlsx or --csv, whose
// value is the destination.
int Exporta(ContextoCli& ctx) {
    const QStringList& args = ctx.argumentos;
    if (args.isEmpty()) return ErroDeUso(QStringLiteral("Informe a mídia (.zib)."), kSintaxe);
    if (args.size() > 1) return ErroDeUso(ArgumentosAMais(args.mid(1)), kSintaxe);
    const bool xlsx = ctx.parser->isSet(QStringLiteral("xlsx"));
    const bool csv = ctx.parser->isSet(QStringLiteral("csv"));
    // xlsx == csv holds both when neither option is set and when both are, so either case is a
    // usage error.
    if (xlsx == csv) return ErroDeUso(QStringLiteral("Informe --xlsx ou --csv (um dos dois)."), kSintaxe);
    // An option given with an empty value, as in --csv "", yields an empty destination and is
    // refused just below.
    const QString destino = ctx.parser->value(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    if (destino.isEmpty()) return ErroDeUso(QStringLiteral("Informe o destino da exportação."), kSintaxe);

    // The system is opened only after the line is valid, so a usage error fails before anything is
    // opened.
    Sistema* s = AbreComPastas(ctx);
    if (!s) return kSaidaNaoExecutou;
    // The receipts' columns come from the layout the program carries.
    if (!CarregaLeiautes(*s)) return kSaidaNaoExecutou;

    // v receives the three tables that ExportaMidia takes. ErroMidiaExportacao is the only error
    // caught here, and its text is printed before the non-executed status is returned.
    EstadoVisualizador v;
    try {
        CarregaTabelasDaMidia(*s, args[0], v);
    } catch (const ErroMidiaExportacao& e) {
        ImprimeErro(e.texto());
        return kSaidaNaoExecutou;
    }
    const bool ok = ExportaMidia(*s, v.cdsProdutoresTempo, v.cdsDadosTempo, v.cdsNotasFiscaisTempo,
                                 xlsx ? FormatoExportacaoMidia::Xlsx : FormatoExportacaoMidia::Csv, destino,
                                 QFileInfo(args[0]).fileName());
    if (!ok) return kSaidaNaoExecutou;
    // Only the workbook's absolute path is announced. On success with --csv this function prints
    // nothing.
    if (xlsx)
        Imprime(QStringLiteral("Planilha: ") +
                QDir::toNativeSeparators(QFileInfo(destino).absoluteFilePath()));
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosExportacao() {
    return {
        {QStringLiteral("exportar"),
         QStringLiteral("MIDIA.zib (--xlsx SAIDA.xlsx | --csv PASTA)"),
         QStringLiteral(
             "exporta uma mídia (um nome em Arquivos_ZIB ou um caminho): a planilha de três folhas "
             "ou um arquivo .csv por tabela"),
         {QCommandLineOption(QStringLiteral("xlsx"), QStringLiteral("planilha de saída"),
                             QStringLiteral("SAIDA")),
          QCommandLineOption(QStringLiteral("csv"), QStringLiteral("pasta dos arquivos .csv"),
                             QStringLiteral("PASTA"))},
         Exporta},
    };
}

} // namespace brenvo::cli
