// The month's check: receipt litres against invoice litres per producer, and the warnings on the month
// and against the previous month.

#include "app/conferencia.h"

#include <QDate>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace brenvo;

namespace {

void Linha(Tabela& t, std::initializer_list<std::pair<const char*, QVariant>> valores) {
    t.Anexa();
    for (const auto& [campo, valor] : valores)
        t.DefineValor(campo, valor);
    t.Grava();
}

void Recebe(ModuloDados& d, const char* ie, int dia, double litros, const char* placa = "AAA1111") {
    Linha(d.cdsDados, {{"CD_PRODUTOR_IE", ie},
                       {"DT_RECEBIMENTO", QDate(2022, 2, dia)},
                       {"QT_LITROS", litros},
                       {"CD_PLACA", placa}});
}

void Nota(ModuloDados& d, const char* ie, double litros) {
    Linha(d.cdsNotasFiscais, {{"CD_PRODUTOR_IE", ie}, {"DT_NF", QDate(2022, 2, 28)}, {"QT_LITROS", litros}});
}

// A balanced, B 10 litres (10%) above its invoice, C receipts without invoice, D invoice without
// receipts. Each producer's truck is its own.
struct MesComDiferencas {
    ModuloDados d;
    MesComDiferencas() {
        Linha(d.cdsProdutores, {{"CD_PRODUTOR_IE", "A"}, {"NM_PRODUTOR", "ANA"}});
        Linha(d.cdsProdutores, {{"CD_PRODUTOR_IE", "B"}, {"NM_PRODUTOR", "BETO"}});
        Recebe(d, "A", 1, 100.25, "AAA1111");
        Recebe(d, "A", 2, 99.75, "AAA1111");
        Recebe(d, "B", 1, 110, "BBB2222");
        Recebe(d, "C", 3, 50, "CCC3333");
        Nota(d, "A", 120);
        Nota(d, "A", 80);
        Nota(d, "B", 100);
        Nota(d, "D", 30);
    }
};

QStringList Listados(const QList<DiferencaLitros>& l) {
    QStringList ies;
    for (const DiferencaLitros& d : l)
        ies << d.ie;
    return ies;
}

} // namespace

TEST(Conferencia, ProdutoresAcimaDasToleranciasComAsDuasQuantidades) {
    MesComDiferencas m;
    const ResumoMes r = ResumeMes(m.d);
    struct Caso {
        double litros, percentual;
        QStringList esperados;
    } casos[] = {
        {0, 0, {"B", "C", "D"}},
        {10, 0, {"C", "D"}}, // exactly at the litre tolerance: not above it
        {5, 10, {"C", "D"}}, // exactly at the percent tolerance
        {5, 9.9, {"B", "C", "D"}},
        {40, 0, {"C"}}, // no invoice litres: no share tolerates it
        {50, 100, {}},
    };
    for (const Caso& c : casos) {
        ToleranciasConferencia t;
        t.litros = c.litros;
        t.percentual = c.percentual;
        EXPECT_EQ(Listados(ConfereLitros(r, t)), c.esperados) << c.litros << " " << c.percentual;
    }
    const QList<DiferencaLitros> l = ConfereLitros(r, {});
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(TextoDiferenca(l[0]), "Produtor IE B (BETO): recebimentos 110,00 litros, notas fiscais 100,00 "
                                    "litros, diferença 10,00 litros (10,00%)");
    EXPECT_EQ(TextoDiferenca(l[2]),
              "Produtor IE D: recebimentos 0,00 litros, notas fiscais 30,00 litros, diferença -30,00 litros "
              "(-100,00%)");
}

TEST(Conferencia, AvisosDoMesSozinhoEContraOAnterior) {
    MesComDiferencas m;
    // C's truck also carries B's milk on the 3rd; B receives 29 times in a 28-day month.
    Recebe(m.d, "B", 3, 1, "ccc3333");
    for (int i = 0; i < 27; ++i)
        Recebe(m.d, "B", 4 + i % 20, 0, "BBB2222");
    const ResumoMes atual = ResumeMes(m.d);

    ModuloDados antes;
    Linha(antes.cdsProdutores, {{"CD_PRODUTOR_IE", "E"}, {"NM_PRODUTOR", "EVA"}});
    Recebe(antes, "A", 1, 400); // A: 400 -> 200, -50%
    Recebe(antes, "B", 1, 111); // B: within the share
    Recebe(antes, "E", 1, 10);  // E vanished; C appeared (D has no receipts: it appears too)
    const ResumoMes anterior = ResumeMes(antes);

    ToleranciasConferencia t;
    t.variacaoMensal = 49.99;
    const QStringList so = AvisosDoMes(atual, 28, nullptr, t);
    EXPECT_EQ(so, QStringList({"Placa CCC3333 em recebimentos de 2 produtores no dia 03/02/2022: IE B, C",
                               "Produtor IE B (BETO): 29 recebimentos num mês de 28 dias"}));
    const QStringList todos = AvisosDoMes(atual, 28, &anterior, t);
    EXPECT_EQ(todos.mid(2),
              QStringList({"Produtor IE A (ANA): litros recebidos passaram de 400,00 no mês anterior para "
                           "200,00 (-50,00%)",
                           "Produtor IE C: novo neste mês (não constava no mês anterior)",
                           "Produtor IE D: novo neste mês (não constava no mês anterior)",
                           "Produtor IE E (EVA): constava no mês anterior e não aparece neste mês"}));
    t.variacaoMensal = 50;
    EXPECT_EQ(AvisosDoMes(atual, 28, &anterior, t).size(), todos.size() - 1);
}

// The charts' figures: litres on each day of the month (receipts outside it left out) and the largest
// producers, largest first, equal litres by IE, producers without receipts left out.
TEST(Conferencia, FigurasDosGraficos) {
    MesComDiferencas m;
    Recebe(m.d, "C", 28, 0.5);
    Linha(m.d.cdsDados, {{"CD_PRODUTOR_IE", "C"}, {"DT_RECEBIMENTO", QDate(2022, 3, 1)}, {"QT_LITROS", 7}});
    const QList<double> dias = LitrosPorDia(m.d, QDate(2022, 2, 1));
    ASSERT_EQ(dias.size(), 28);
    EXPECT_DOUBLE_EQ(dias[0], 210.25);
    EXPECT_DOUBLE_EQ(dias[1], 99.75);
    EXPECT_DOUBLE_EQ(dias[2], 50);
    EXPECT_DOUBLE_EQ(dias[27], 0.5);
    EXPECT_DOUBLE_EQ(dias[3], 0);

    const ResumoMes r = ResumeMes(m.d);
    const auto ies = [](const QList<ProdutorLitros>& l) {
        QStringList r;
        for (const ProdutorLitros& p : l)
            r << p.ie + "=" + QString::number(p.litros);
        return r;
    };
    EXPECT_EQ(ies(MaioresProdutores(r)), QStringList({"A=200", "B=110", "C=57.5"}));
    EXPECT_EQ(ies(MaioresProdutores(r, 2)), QStringList({"A=200", "B=110"}));
    Recebe(m.d, "B", 5, 90);
    EXPECT_EQ(ies(MaioresProdutores(ResumeMes(m.d), 2)), QStringList({"A=200", "B=200"}));
}
