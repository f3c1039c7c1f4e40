// conferir: one month's source file imported as importar does, then each producer's receipt litres
// checked against its invoices and the month against the previous month's load copy.

#include "importacao_cli.h"

#include "app/conferencia.h"
#include "app/tabelas_exemplo.h"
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
    if (!ctx.parser->isSet(opcao)) return true;
    const QString texto = ctx.parser->value(opcao).trimmed();
    bool ok = false;
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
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
    if (!LeTolerancia(ctx, kLitros, litros, problema) ||
        !LeTolerancia(ctx, kPercentual, percentual, problema))
        return ErroDeUso(problema, kSintaxe);

    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    const int importacao = ImportaMes(*s, ctx.argumentos[0], ctx.parser->value(QStringLiteral("ie")));
    GravaDeclarantesNoFechamento(*s);
    if (importacao != kSaidaOk) return importacao;

    // Tolerances given on the line are kept for the next checks.
    ToleranciasConferencia t = LeToleranciasConferencia(*s);
    if (litros >= 0 || percentual >= 0) {
        if (litros >= 0) t.litros = litros;
        if (percentual >= 0) t.percentual = percentual;
        try {
            GravaToleranciasConferencia(*s, t);
        } catch (const std::exception& e) {
            ImprimeErro(QStringLiteral("As tolerâncias não foram gravadas no CONFIG.ini: %1")
                            .arg(QString::fromUtf8(e.what())));
        }
    }

    // The month's figures are taken before the previous month's copy replaces the tables.
    const ResumoMes mes = ResumeMes(*s->dados);
    const int dias = s->Periodo.IniMes.daysInMonth();
    const QList<DiferencaLitros> diferencas = ConfereLitros(mes, t);
    QStringList avisos;
    const QString carga = CargaDoMesAnterior(*s);
    if (carga.isEmpty()) {
        avisos = AvisosDoMes(mes, dias, nullptr, t);
        ImprimeErro(
            QStringLiteral("Sem cópia de carga do mês anterior: comparação com o mês anterior não feita."));
    } else if (CarregaMesDaCarga(*s, carga)) {
        const ResumoMes anterior = ResumeMes(*s->dados);
        avisos = AvisosDoMes(mes, dias, &anterior, t);
    } else {
        avisos = AvisosDoMes(mes, dias, nullptr, t);
        avisos << QStringLiteral(
                      "A cópia de carga do mês anterior %1 não pôde ser lida: comparação com o mês "
                      "anterior não feita.")
                      .arg(QDir::toNativeSeparators(carga));
    }

    Imprime(QStringLiteral("Conferência de litros (tolerâncias: %1 litros e %2%):")
                .arg(QString::number(t.litros), QString::number(t.percentual)));
    for (const DiferencaLitros& d : diferencas)
        Imprime(TextoDiferenca(d));
    if (diferencas.isEmpty()) Imprime(QStringLiteral("Nenhum produtor com diferença acima das tolerâncias."));
    Imprime(QString());
    Imprime(carga.isEmpty()
                ? QStringLiteral("Avisos:")
                : QStringLiteral("Avisos (mês anterior: %1):").arg(QDir::toNativeSeparators(carga)));
    for (const QString& a : avisos)
        Imprime(a);
    if (avisos.isEmpty()) Imprime(QStringLiteral("Nenhum aviso."));
    return diferencas.isEmpty() && avisos.isEmpty() ? kSaidaOk : kSaidaDadosRecusados;
}

} // namespace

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
