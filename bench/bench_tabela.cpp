// The in-memory table under the receipts' load: a month of daily receipts (producer IE, date, litres,
// plate) appended with hooks that do nothing, the IE;date index built, then one equality filter per
// producer with a walk over its rows, as the media writer does. Two sizes show that the per-producer cost
// stays flat as the table grows. One more case appends receipts exactly as the text reader does.

#include "app/inicializacao.h"
#include "data/tabela.h"
#include "sistema/sistema.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace brenvo;

namespace {

constexpr int Produtores = 20000;

const QStringList& Ies() {
    static const QStringList ies = [] {
        QStringList r;
        for (int i = 0; i < Produtores; ++i)
            r << QStringLiteral("%1").arg(1000000000000LL + i * 7919LL, 13, 10, QLatin1Char('0'));
        return r;
    }();
    return ies;
}

const QStringList& Placas() {
    static const QStringList placas = [] {
        QStringList r;
        for (int i = 0; i < 300; ++i)
            r << QStringLiteral("ABC%1").arg(1000 + i * 13, 4, 10, QLatin1Char('0'));
        return r;
    }();
    return placas;
}

std::size_t HeapEmUso() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::unique_ptr<Tabela> CriaTabela() {
    auto t = std::make_unique<Tabela>(QStringLiteral("cdsDados"));
    t->AdicionaCampo(QStringLiteral("CD_PRODUTOR_IE"), TipoCampo::Texto, 13).rotulo =
        QStringLiteral("IE-Produtor");
    t->AdicionaCampo(QStringLiteral("DT_RECEBIMENTO"), TipoCampo::Data).rotulo =
        QStringLiteral("Data de recebimento");
    t->AdicionaCampo(QStringLiteral("QT_LITROS"), TipoCampo::Decimal).rotulo =
        QStringLiteral("Quantidade de litros");
    t->AdicionaCampo(QStringLiteral("CD_PLACA"), TipoCampo::Texto, 7).rotulo = QStringLiteral("Nr.Placa");
    DefinicaoIndice chave;
    chave.nome = QStringLiteral("indexChave");
    chave.campos = QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO");
    t->AdicionaIndice(chave);
    auto nada = [](Tabela&) {};
    t->ganchos.AntesInserir = nada;
    t->ganchos.AposInserir = nada;
    t->ganchos.AntesGravar = nada;
    t->ganchos.AposGravar = nada;
    t->DefineFiltroSemCaixa(true);
    t->Abre();
    return t;
}

// Rows come day by day, every producer each day, as a dairy's daily collection export does; so the
// IE;date index has real sorting to do.
void Preenche(Tabela& t, int linhas) {
    const QStringList& ies = Ies();
    const QStringList& placas = Placas();
    const QDate inicio(2024, 3, 1);
    for (int i = 0; i < linhas; ++i) {
        const int produtor = i % Produtores;
        const int dia = (i / Produtores) % 31;
        t.Anexa();
        t.DefineTexto(0, ies[produtor]);
        t.DefineData(1, inicio.addDays(dia));
        t.DefineDecimal(2, 100.0 + (i % 997) * 0.25);
        t.DefineTexto(3, placas[produtor % placas.size()]);
        t.Grava();
    }
}

// One filled and indexed table per size, shared by the read-only benchmarks.
Tabela& TabelaPronta(int linhas) {
    static std::map<int, std::unique_ptr<Tabela>> prontas;
    auto& t = prontas[linhas];
    if (!t) {
        t = CriaTabela();
        Preenche(*t, linhas);
        t->DefineIndiceAtivo(QStringLiteral("indexChave"));
    }
    t->DefineFiltrada(false);
    return *t;
}

void BM_AnexaLinhas(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    double bytesTabela = 0, bytesHeap = 0;
    for (auto _ : state) {
        const std::size_t antes = HeapEmUso();
        auto t = CriaTabela();
        Preenche(*t, linhas);
        bytesHeap = static_cast<double>(HeapEmUso() - antes);
        bytesTabela = static_cast<double>(t->MemoriaUsada());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * linhas);
    state.counters["bytes_por_linha"] = bytesTabela / linhas;
    state.counters["heap_por_linha"] = bytesHeap / linhas;
}
BENCHMARK(BM_AnexaLinhas)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The receipts of a text import, row by row as its reader writes them: the system's receipt table with
// its rules, the producer table empty (receipts come first in the file), updates frozen, no active index,
// room reserved; two Latin-1 texts given as the file's bytes, a date and a decimal per row. Second
// argument 1: an observer is attached, as the desktop program's grid is (the command line has none).
struct ObservadorMudo : ObservadorTabela {
    int avisos = 0;
    void TabelaAvisa(Tabela&, const AvisoTabela&) override { ++avisos; }
};

void BM_AnexaRecebimentosLeitor(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    ObservadorMudo grade;
    std::vector<std::string> ies, placas;
    for (const QString& s : Ies())
        ies.push_back(s.toStdString());
    for (const QString& s : Placas())
        placas.push_back(s.toStdString());
    auto latin = [](const std::string& s) { return QLatin1StringView(s.data(), qsizetype(s.size())); };
    QTemporaryDir pasta;
    InteracaoSilenciosa ui;
    const auto criado = CriaSistema(ui, pasta.path());
    Sistema& s = *criado;
    Tabela& t = s.dados->cdsDados;
    if (state.range(1)) t.AdicionaObservador(&grade);
    s.dados->cdsProdutores.Esvazia();
    CongelamentoTabela congela(t);
    t.DefineIndiceAtivo(QString());
    std::vector<QDate> dias;
    for (int d = 0; d < 31; ++d)
        dias.push_back(QDate(2024, 3, 1).addDays(d));
    for (auto _ : state) {
        state.PauseTiming();
        t.Esvazia();
        t.Reserva(linhas);
        state.ResumeTiming();
        for (int i = 0; i < linhas; ++i) {
            const int produtor = i % Produtores;
            t.Anexa();
            t.DefineTextoLatin1(0, latin(ies[produtor]));
            t.DefineData(1, dias[(i / Produtores) % 31]);
            t.DefineDecimal(2, 100.0 + (i % 997) * 0.25);
            t.DefineTextoLatin1(3, latin(placas[produtor % placas.size()]));
            t.Grava();
        }
    }
    state.SetItemsProcessed(state.iterations() * linhas);
    t.RemoveObservador(&grade);
}
BENCHMARK(BM_AnexaRecebimentosLeitor)->Args({600000, 0})->Args({600000, 1})->Unit(benchmark::kMillisecond);

void BM_ConstroiIndice(benchmark::State& state) {
    Tabela& t = TabelaPronta(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.DefineIndiceAtivo(QString());
        t.DefineIndiceAtivo(QStringLiteral("indexChave"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConstroiIndice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// As an import does it: the key index is active before the fill; the first read sorts what came in.
void BM_AnexaComIndiceAtivo(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto t = CriaTabela();
        t->DefineIndiceAtivo(QStringLiteral("indexChave"));
        Preenche(*t, linhas);
        t->Primeiro();
        benchmark::DoNotOptimize(t->QuantidadeRegistros());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(BM_AnexaComIndiceAtivo)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One producer's equality filter: set, go to the first row, count. The cost must not grow with the table.
void BM_FiltroPorProdutor(benchmark::State& state) {
    Tabela& t = TabelaPronta(static_cast<int>(state.range(0)));
    const QStringList& ies = Ies();
    t.DefineFiltro(QString());
    t.DefineFiltrada(true);
    int p = 0, total = 0;
    for (auto _ : state) {
        t.DefineFiltro(QStringLiteral("CD_PRODUTOR_IE='%1'").arg(ies[p]));
        total += t.QuantidadeRegistros();
        p = (p + 7) % Produtores;
    }
    benchmark::DoNotOptimize(total);
    if (!t.FiltroUsaIndice()) state.SkipWithError("o filtro por IE não usou o índice");
    t.DefineFiltrada(false);
}
BENCHMARK(BM_FiltroPorProdutor)->Arg(100000)->Arg(1000000);

// The same lookup without a filter: the range of one producer's rows.
void BM_FaixaIndice(benchmark::State& state) {
    Tabela& t = TabelaPronta(static_cast<int>(state.range(0)));
    const QStringList& ies = Ies();
    int p = 0, total = 0;
    for (auto _ : state) {
        total += t.FaixaIndice({ies[p]}).Quantidade();
        p = (p + 7) % Produtores;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_FaixaIndice)->Arg(100000)->Arg(1000000);

double Percorre(Tabela& t) {
    const QStringList& ies = Ies();
    double soma = 0;
    t.DefineFiltro(QString());
    t.DefineFiltrada(true);
    for (int p = 0; p < Produtores; ++p) {
        t.DefineFiltro(QStringLiteral("CD_PRODUTOR_IE='%1'").arg(ies[p]));
        for (t.Primeiro(); !t.Eof(); t.Proximo()) {
            soma += t.Decimal(2) + t.Data(1).day();
            soma += t.Texto(3).size() + t.Texto(0).size();
        }
    }
    t.DefineFiltrada(false);
    return soma;
}

// Every producer's filter and rows, reading the four fields of each row.
void BM_PercorreProdutores(benchmark::State& state) {
    Tabela& t = TabelaPronta(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Percorre(t));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PercorreProdutores)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole road: append, index, per-producer filters and walks.
void BM_Completo(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto t = CriaTabela();
        Preenche(*t, linhas);
        t->DefineIndiceAtivo(QStringLiteral("indexChave"));
        benchmark::DoNotOptimize(Percorre(*t));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(BM_Completo)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
