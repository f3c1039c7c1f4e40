// arquivo: the transmission archive, one tab-separated line per media kept with its protocol.

#include "contexto_cli.h"

#include "viewer/arquivo_protocolos.h"

#include <QDir>

namespace brenvo::cli {

namespace {

int ListaArquivo(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("arquivo [--ie IE]");
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), sintaxe);
    // Only reads: it runs beside the window and on a read-only workspace.
    Sistema* s = ctx.AbreSistema(Acesso::Leitura);
    if (!s) return kSaidaNaoExecutou;
    // Newest archived first; PROTOCOLO is the transmission's number (empty for a media archived before
    // the archive kept a folder per protocol).
    QString saida = QStringLiteral("CD_IE\tPERIODO\tMIDIA\tPDF\tPROTOCOLO");
    for (const ItemArquivoProtocolo& item :
         ListaArquivoProtocolos(*s, ctx.parser->value(QStringLiteral("ie"))))
        saida += QLatin1Char('\n') + QStringList{item.ie, item.periodo, QDir::toNativeSeparators(item.zib),
                                                 QDir::toNativeSeparators(item.pdf), item.protocolo}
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
             "lista as mídias transmitidas guardadas com o protocolo em PDF em Arquivos_Protocolos, uma "
             "por transmissão, as mais recentes primeiro (campos separados por tabulação)"),
         {QCommandLineOption(QStringLiteral("ie"), QStringLiteral("inscrição estadual do declarante"),
                             QStringLiteral("IE"))},
         ListaArquivo},
    };
}

} // namespace brenvo::cli
