// exemplos: the month last imported written as example source files in the three formats, as the
// developer's "Gerar Tabelas-Exemplo" writes them.

#include "contexto_cli.h"

#include "app/tabelas_exemplo.h"

#include <QDir>
#include <QFileInfo>

namespace brenvo::cli {

namespace {

// Usage text handed to ErroDeUso on a bad line. The function reads no --sim option; going by the
// command's help text, that option only answers the question that the generation asks.
const QString kSintaxe = QStringLiteral("exemplos [--sim]");

// Takes no positional argument. Returns kSaidaOk once the example files are written, and
// kSaidaNaoExecutou at every other stop, including a declined question.
int Exemplos(ContextoCli& ctx) {
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), kSintaxe);
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    // An empty path means nothing was imported in the current mode, so the message names
    // s->LetraModo() to show which mode was searched.
    const QString carga = RetornaUltimaCarga(*s);
    if (carga.isEmpty()) {
        ImprimeErro(
            QStringLiteral("Nenhum mês importado em modo %1: importe um mês antes (brenvo-cli importar).")
                .arg(s->LetraModo()));
        return kSaidaNaoExecutou;
    }
    Imprime(QStringLiteral("Mês importado: ") + QDir::toNativeSeparators(carga));
    // The examples come from the loaded month, so that import is loaded back before
    // GeraTabelasExemplo runs.
    if (!CarregaMesDaCarga(*s, carga)) return kSaidaNaoExecutou;
    const DesfechoExemplos d = GeraTabelasExemplo(*s);
    if (d != DesfechoExemplos::Gravados) return kSaidaNaoExecutou;
    const TParametros& p = s->Parametros;
    // Only the paths that exist on disk are listed, so a format that was not written prints no
    // line. cleanPath turns "a/./b" into "a/b".
    for (const QString* arquivo :
         {&p.TabelasCargaExemplo_xml, &p.TabelasCargaExemplo_txt, &p.TabelasCargaExemplo_xlsx})
        if (QFileInfo::exists(*arquivo))
            Imprime(QStringLiteral("Exemplo: ") + QDir::toNativeSeparators(QDir::cleanPath(*arquivo)));
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosExemplos() {
    return {
        {QStringLiteral("exemplos"),
         QStringLiteral("[--sim]"),
         QStringLiteral("grava o último mês importado como arquivos-fonte de exemplo (XML, TXT e XLSX) na "
                        "pasta Exemplos; --sim responde Sim à pergunta"),
         {},
         Exemplos},
    };
}

} // namespace brenvo::cli
