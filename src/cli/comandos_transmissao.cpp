// midias: the media table as the media page shows it, one tab-separated line per media.
// transmitir: ticks the named media and hands them to the transmitter as "Enviar mídias selecionadas" does.

#include "contexto_cli.h"

#include "data/tabela.h"
#include "transmission/entrega_midias.h"
#include "transmission/lista_midias.h"

#include <QFileInfo>

namespace brenvo::cli {

namespace {

const QStringList kCamposListagem = {QStringLiteral("NM_ARQUIVO"),     QStringLiteral("CD_IE"),
                                     QStringLiteral("NM_DECLARANTE"),  QStringLiteral("QT_OPERACOES"),
                                     QStringLiteral("DT_GERACAO_XML"), QStringLiteral("FL_TRANSMITIDO"),
                                     QStringLiteral("DT_PROTOCOLO"),   QStringLiteral("HR_PROTOCOLO"),
                                     QStringLiteral("NR_PROTOCOLO"),   QStringLiteral("FL_ENVIAR")};

void ImprimeTabela(const Tabela& t) {
    QString saida = kCamposListagem.join(QLatin1Char('\t'));
    for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i) {
        QStringList valores;
        for (const QString& campo : kCamposListagem)
            valores << t.TextoEm(i, campo);
        saida += QLatin1Char('\n') + valores.join(QLatin1Char('\t'));
    }
    Imprime(saida);
}

int ListaMidias(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("midias [--ie IE]");
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), sintaxe);
    // Standard output carries the table alone, for a script to read.
    ctx.ui.mensagensNaSaidaDeErro = true;
    // The list may recover protocols into the media, so it holds the workspace when it can; beside the
    // window or on a read-only disk it only reads, and says what is left to recover.
    Sistema* s = AbreComoJanelaPrincipal(ctx, Acesso::EscritaSePossivel);
    if (!s) return kSaidaNaoExecutou;

    EstadoMidias midias;
    DescompactaArquivosZib(*s, midias);
    // The page opens unfiltered; --ie filters as a click on the list does.
    ExibirTodos(*s);
    const QString ie = ctx.parser->value(QStringLiteral("ie")).trimmed();
    if (!ie.isEmpty()) FiltraMidiasPorIe(*s, ie);

    ImprimeTabela(s->dados->cdsArquivosTransmissiveis);
    return kSaidaOk;
}

bool VaiParaMidia(Tabela& t, const QString& nome) {
    return t.Localiza(QStringLiteral("NM_ARQUIVO"), {nome}, OpcoesLocaliza{true, false});
}

int TransmiteMidias(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("transmitir MIDIA.zib... [--sim]");
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe a mídia a transmitir."), sintaxe);
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;

    EstadoMidias midias;
    DescompactaArquivosZib(*s, midias);
    ExibirTodos(*s);
    Tabela& t = s->dados->cdsArquivosTransmissiveis;

    // Every name checked before any tick: a refused one leaves the table as it was.
    QStringList nomes;
    for (const QString& argumento : ctx.argumentos) {
        QString nome = argumento;
        if (argumento.contains(QLatin1Char('/'))) {
            // A path names the media only when it leads into the media folder.
            const QString real = QFileInfo(argumento).canonicalFilePath();
            if (!real.isEmpty() &&
                QFileInfo(real).absolutePath() != QFileInfo(s->DirZIB).canonicalFilePath()) {
                ImprimeErro(QStringLiteral("Mídia fora da pasta Arquivos_ZIB: ") + argumento);
                return kSaidaNaoExecutou;
            }
            nome = real.isEmpty() ? QString() : QFileInfo(real).fileName();
        }
        if (nome.isEmpty() || !VaiParaMidia(t, nome)) {
            // A media that is there but could not be read is not "not found".
            for (auto i = midias.naoLidas.cbegin(); i != midias.naoLidas.cend(); ++i)
                if (!nome.isEmpty() && i.key().compare(nome, Qt::CaseInsensitive) == 0) {
                    ImprimeErro(
                        QStringLiteral("Não foi possível ler a mídia %1: %2").arg(i.key(), i.value()));
                    return kSaidaNaoExecutou;
                }
            ImprimeErro(QStringLiteral("Mídia não encontrada em Arquivos_ZIB: ") + argumento);
            return kSaidaNaoExecutou;
        }
        const QString motivo = RetornaMensagemMarcacao(t);
        if (!motivo.isEmpty()) {
            s->ui.Mensagem(motivo);
            return kSaidaNaoExecutou;
        }
        nomes << nome;
    }
    for (const QString& nome : nomes) {
        VaiParaMidia(t, nome);
        if (t.Texto(QStringLiteral("FL_ENVIAR")) != QLatin1String("S"))
            ClicaCelulaMidia(*s, QStringLiteral("FL_ENVIAR"));
    }

    // What comes back with a protocol is archived on the way (the archive is listed by "arquivo").
    const ResultadoEntrega entrega = EnviaMidiasSelecionadas(*s);
    ImprimeTabela(t);
    // Stopped before the transmitter, or a delivered media whose protocol could not be written: not done.
    if (entrega.recusada || !entrega.naoGravadas.isEmpty()) return kSaidaNaoExecutou;
    for (const QString& nome : nomes)
        if (!VaiParaMidia(t, nome) || t.Texto(QStringLiteral("NR_PROTOCOLO")).isEmpty())
            return kSaidaDadosRecusados;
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
        {QStringLiteral("transmitir"),
         QStringLiteral("MIDIA.zib... [--sim]"),
         QStringLiteral(
             "marca as mídias e as entrega ao transmissor VexQor.exe (--sim confirma); sai 0 quando "
             "todas voltaram com protocolo, 1 quando alguma não, 2 quando a entrega não pôde ser feita "
             "ou um protocolo recebido não pôde ser gravado na mídia"),
         {},
         TransmiteMidias},
    };
}

} // namespace brenvo::cli
