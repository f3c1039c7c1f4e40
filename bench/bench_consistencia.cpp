// The cross-table check at the end of a large XML import: 600 000 receipt IEs (one per receipt, as the
// XML reader lists them) against 20 000 producers and their invoices, before any index exists. Also
// the field checker over one whole receipt, as the interactive before-post rule calls it.

#include "base/periodo.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "sistema/sistema.h"
#include "validation/lista_erros.h"
#include "validation/valida_campo.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace brenvo;

namespace {

constexpr int Produtores = 20000;
constexpr int Recebimentos = 600000;

QString Ie(int i) {
    return QStringLiteral("%1").arg(1000000000000LL + i * 7919LL, 13, 10, QLatin1Char('0'));
}

struct Ambiente {
    QTemporaryDir pasta;
    InteracaoSilenciosa ui;
    Sistema s{ui, pasta.path()};
};

// faltando: every faltando-th producer has no invoice.
void Prepara(Sistema& s, int faltando) {
    Tabela& p = s.dados->cdsProdutores;
    Tabela& n = s.dados->cdsNotasFiscais;
    p.DefineIndiceAtivo(QString()); // the readers fill before indexing
    for (int i = 0; i < Produtores; ++i) {
        p.Anexa();
        p.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), Ie(i));
        p.Grava();
        if (faltando && i % faltando == 0) continue;
        n.Anexa();
        n.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), Ie(i));
        n.Grava();
    }
    s.slIeDados.reserve(Recebimentos);
    for (int r = 0; r < Recebimentos; ++r)
        s.slIeDados << Ie(r % Produtores);
}

void BM_Consistencia(benchmark::State& state) {
    Ambiente a;
    Prepara(a.s, int(state.range(0)));
    qsizetype linhas = 0;
    for (auto _ : state) {
        a.s.slErros.clear();
        ConsisteIntegridadeEntreTabelas(a.s, ConsistenciaXml);
        linhas = a.s.slErros.size();
    }
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(BM_Consistencia)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ValidaRecebimento(benchmark::State& state) {
    Ambiente a;
    a.s.Periodo = *RetornaPeriodo(2024, 1, QStringLiteral(".xml"));
    CarregaLeiautes(a.s);
    PreparaDataSetDados(a.s);
    Tabela& t = a.s.dados->cdsDados;
    t.Anexa();
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), QStringLiteral("1234567890179"));
    t.DefineData(QStringLiteral("DT_RECEBIMENTO"), QDate(2024, 1, 15));
    t.DefineDecimal(QStringLiteral("QT_LITROS"), 120.5);
    t.DefineTexto(QStringLiteral("CD_PLACA"), QStringLiteral("ABC1D23"));
    t.Grava();
    for (auto _ : state)
        benchmark::DoNotOptimize(RetornaValidaCampo(a.s, t, QString()));
}
BENCHMARK(BM_ValidaRecebimento)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
