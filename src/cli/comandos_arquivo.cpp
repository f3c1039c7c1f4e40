// arquivo: the transmission archive, one tab-separated line per media kept with its protocol.

#include "contexto_cli.h"

#include "viewer/arquivo_protocolos.h"

#include <QDir>

namespace brenvo::cli {

namespace {

int ListaArquivo(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("arquivo [--ie IE]");
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), sintaxe);
    Sistema* s = ctx.AbreSistema();
    if (!s) return kSaidaNaoExecutou;
    QString saida = QStringLiteral("CD_IE\tPERIODO\tMIDIA\tPDF");
    for (const ItemArquivoProtocolo& item :
         ListaArquivoProtocolos(*s, ctx.parser->value(QStringLiteral("ie"))))
        saida += QLatin1Char('\n') + QStringList{item.ie, item.periodo, QDir::toNativeSeparators(item.zib),
                                                 QDir::toNativeSeparators(item.pdf)}
                                         .join(QLatin1Char('\t'));
    Imprime(saida);
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosArquivo() {
    return {
        {QStringLiteral("arquivo"),
         QStringLiteral("[--ie IE]"),
         QStringLiteral(
             "lista as mídias transmitidas guardadas com o protocolo em PDF em Arquivos_Protocolos "
             "(campos separados por tabulação)"),
         {QCommandLineOption(QStringLiteral("ie"), QStringLiteral("inscrição estadual do declarante"),
                             QStringLiteral("IE"))},
         ListaArquivo},
    };
}

} // namespace brenvo::cli
