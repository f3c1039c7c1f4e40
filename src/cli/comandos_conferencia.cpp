// conferir: one month's source file imported as importar does, then each producer's receipt litres
// checked against its invoices and the month against the previous month's load copy.

#include "importacao_cli.h"

#include "app/conferencia.h"
#include "declarants/registro_declarantes.h"
#include "sistema/configuracao.h"

#include <QDir>

#include <cmath>

namespace brenvo::cli {

namespace {

const QString kSintaxe =
    QStringLiteral("conferir ARQUIVO [--ie IE] [--tolerancia-litros N] [--tolerancia-percentual P] [--sim]");

// A tolerance given on the line: a number not below zero, with "," or "." as decimal point.
bool LeTolerancia(const ContextoCli& ctx, const QString& opcao, double& valor, QString& problema) {
    // An option left off the line leaves valor as the caller set it; Conferir starts both at -1,
    // meaning "not given".
    if (!ctx.parser->isSet(opcao)) return true;
    const QString texto = ctx.parser->value(opcao).trimmed();
    bool ok = false;
    // The comma is replaced on a copy, so "2,5" and "2.5" both read as 2.5 while the error message
    // still shows the text as typed.
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // A NaN passes the v < 0 test, so isfinite is what refuses it, along with infinities.
    if (!ok || v < 0 || !std::isfinite(v)) {
        problema = QStringLiteral("Valor inválido para --%1: %2 (informe um número não negativo).")
                       .arg(opcao, texto);
        return false;
    }
    valor = v;
    return true;
}

int Conferir(ContextoCli& ctx) {
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe o arquivo-fonte."), kSintaxe);
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxe);
    const QString kLitros = QStringLiteral("tolerancia-litros");
    const QString kPercentual = QStringLiteral("tolerancia-percentual");
    double litros = -1, percentual = -1;
    QString problema;
    // Short-circuit: once the litres option is refused, the percentage is not read, and only the
    // first problem is reported.
    if (!LeTolerancia(ctx, kLitros, litros, problema) ||
        !LeTolerancia(ctx, kPercentual, percentual, problema))
        return ErroDeUso(problema, kSintaxe);

    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    const int importacao = ImportaMes(*s, ctx.argumentos[0], ctx.parser->value(QStringLiteral("ie")));
    // The declarant register is saved even when the import failed, as closing the program would
    // save it, and before that result is checked.
    GravaDeclarantesNoFechamento(*s);
    if (importacao != kSaidaOk) return importacao;

    // Tolerances given on the line are kept for the next checks.
    ToleranciasConferencia t = LeToleranciasConferencia(*s);
    // Only the options given change and save the stored tolerances. For example,
    // --tolerancia-litros 0 sets litros to 0, because 0 is not below zero, and keeps the saved
    // percentage.
    if (litros >= 0 || percentual >= 0) {
        if (litros >= 0) t.litros = litros;
        if (percentual >= 0) t.percentual = percentual;
        GravaToleranciasConferencia(*s, t);
    }

    // The check uses t, which is the stored values with any line values applied on top.
    const ResultadoConferencia r = ConfereMes(*s, t);
    if (!r.observacao.isEmpty()) ImprimeErro(r.observacao);
    Imprime(QStringLiteral("Conferência de litros (tolerâncias: %1 litros e %2%):")
                .arg(QString::number(t.litros), QString::number(t.percentual)));
    for (const DiferencaLitros& d : r.diferencas)
        Imprime(TextoDiferenca(d));
    // Empty lists print an explicit line, so each section always has some output.
    if (r.diferencas.isEmpty())
        Imprime(QStringLiteral("Nenhum produtor com diferença acima das tolerâncias."));
    Imprime(QString());
    Imprime(
        r.cargaAnterior.isEmpty()
            ? QStringLiteral("Avisos:")
            : QStringLiteral("Avisos (mês anterior: %1):").arg(QDir::toNativeSeparators(r.cargaAnterior)));
    for (const QString& a : r.avisos)
        Imprime(a);
    if (r.avisos.isEmpty()) Imprime(QStringLiteral("Nenhum aviso."));
    // The import succeeded by this point, so the exit code reflects only the check: kSaidaOk when
    // r.Vazio() holds, kSaidaDadosRecusados otherwise.
    return r.Vazio() ? kSaidaOk : kSaidaDadosRecusados;
}

} // namespace

// Registers conferir with the two tolerance options whose names LeTolerancia looks up through
// ctx.parser.
QList<Comando> ComandosConferencia() {
    return {
        {QStringLiteral("conferir"),
         QStringLiteral("ARQUIVO [--ie IE] [--tolerancia-litros N] [--tolerancia-percentual P]"),
         QStringLiteral(
             "importa o mês como importar e lista os produtores cujos litros recebidos diferem dos "
             "das notas fiscais globais acima das tolerâncias (gravadas no CONFIG.ini) e os avisos "
             "contra o mês anterior; saída 1 quando lista algum"),
         {QCommandLineOption(QStringLiteral("tolerancia-litros"),
                             QStringLiteral("diferença tolerada em litros"), QStringLiteral("N")),
          QCommandLineOption(QStringLiteral("tolerancia-percentual"),
                             QStringLiteral("diferença tolerada em percentual dos litros das notas"),
                             QStringLiteral("P"))},
         Conferir},
    };
}

} // namespace brenvo::cli
