// comprimir / descomprimir: the ".zib" container from the terminal. They need no workspace.

#include "contexto_cli.h"

#include "base/compressao.h"

namespace brenvo::cli {

namespace {

// Runs one way of the container. pronto / falha: the messages of success and failure (the reason follows
// a failure on stderr).
int Executa(ContextoCli& ctx, const QString& nome, const QString& pronto, const QString& falha,
            void (*operacao)(const QString&, const QString&)) {
    const QString sintaxe = nome + QStringLiteral(" ORIGEM DESTINO");
    const QStringList& args = ctx.argumentos;
    if (args.size() < 2)
        return ErroDeUso(QStringLiteral("Informe o arquivo de origem e o de destino."), sintaxe);
    if (args.size() > 2) return ErroDeUso(ArgumentosAMais(args.mid(2)), sintaxe);
    try {
        operacao(args[0], args[1]);
    } catch (const ErroCompressao& e) {
        if (!falha.isEmpty()) Imprime(falha);
        ImprimeErro(e.motivo());
        return kSaidaNaoExecutou;
    }
    Imprime(pronto);
    return kSaidaOk;
}

int Comprime(ContextoCli& ctx) {
    return Executa(ctx, QStringLiteral("comprimir"), QStringLiteral("Compressão OK"), QString(), Comprimir);
}

int Descomprime(ContextoCli& ctx) {
    return Executa(ctx, QStringLiteral("descomprimir"), QStringLiteral("Descompressão OK"),
                   QStringLiteral("Erro ao descompactar o arquivo!"),
                   [](const QString& zib, const QString& destino) { Descomprimir(zib, destino); });
}

} // namespace

QList<Comando> ComandosCompressao() {
    return {
        {QStringLiteral("comprimir"),
         QStringLiteral("ORIGEM DESTINO"),
         QStringLiteral("comprime um arquivo no formato .zib (um fluxo zlib, nível 9)"),
         {},
         Comprime},
        {QStringLiteral("descomprimir"),
         QStringLiteral("ORIGEM DESTINO"),
         QStringLiteral("expande um arquivo .zib"),
         {},
         Descomprime},
    };
}

} // namespace brenvo::cli
