// midias: the media table as the media page shows it, one tab-separated line per media.

#include "contexto_cli.h"

#include "data/tabela.h"
#include "transmission/lista_midias.h"

namespace brenvo::cli {

namespace {

const QStringList kCamposListagem = {QStringLiteral("NM_ARQUIVO"),     QStringLiteral("CD_IE"),
                                     QStringLiteral("NM_DECLARANTE"),  QStringLiteral("QT_OPERACOES"),
                                     QStringLiteral("DT_GERACAO_XML"), QStringLiteral("FL_TRANSMITIDO"),
                                     QStringLiteral("DT_PROTOCOLO"),   QStringLiteral("HR_PROTOCOLO"),
                                     QStringLiteral("NR_PROTOCOLO"),   QStringLiteral("FL_ENVIAR")};

int ListaMidias(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("midias [--ie IE]");
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), sintaxe);
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;

    TCatalogoXml catalogo;
    DescompactaArquivosZib(*s, catalogo);
    // The page opens unfiltered; --ie filters as a click on the list does.
    ExibirTodos(*s);
    const QString ie = ctx.parser->value(QStringLiteral("ie")).trimmed();
    if (!ie.isEmpty()) FiltraMidiasPorIe(*s, ie);

    const Tabela& t = s->dados->cdsArquivosTransmissiveis;
    QString saida = kCamposListagem.join(QLatin1Char('\t'));
    for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i) {
        QStringList valores;
        for (const QString& campo : kCamposListagem)
            valores << t.TextoEm(i, campo);
        saida += QLatin1Char('\n') + valores.join(QLatin1Char('\t'));
    }
    Imprime(saida);
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosTransmissao() {
    return {
        {QStringLiteral("midias"),
         QStringLiteral("[--ie IE]"),
         QStringLiteral("lista as mídias geradas e transmitidas (campos separados por tabulação)"),
         {QCommandLineOption(QStringLiteral("ie"), QStringLiteral("inscrição estadual do declarante"),
                             QStringLiteral("IE"))},
         ListaMidias},
    };
}

} // namespace brenvo::cli
