// The grid tools on real tables of the data module, with the user's answers scripted.

#include "ambiente_teste.h"
#include "data/ferramentas_grade.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Invoices with a producer IE, a date and a value.
void Poe(Tabela& t, const QString& ie, const QDate& data, std::optional<double> valor) {
    t.Anexa();
    t.DefineTexto("CD_PRODUTOR_IE", ie);
    t.DefineData("DT_NF", data);
    if (valor) t.DefineDecimal("VR_TOTAL_NF", *valor);
    t.Grava();
}

QStringList Ies(const Tabela& t) {
    QStringList r;
    for (int p = 0; p < t.QuantidadeRegistros(); ++p)
        r << t.TextoEm(p, "CD_PRODUTOR_IE");
    return r;
}

struct Grade : ::testing::Test {
    AmbienteTeste a;
    Tabela& t = a.s().dados->cdsNotasFiscais;
    void SetUp() override {
        Poe(t, "B'1", QDate(2024, 2, 1), 0.1);
        Poe(t, "A", QDate(2024, 2, 2), 0.2);
        Poe(t, "C", QDate(2024, 2, 3), std::nullopt);
    }
};

} // namespace

TEST_F(Grade, ContarESomar) {
    t.VaiParaPosicao(1);
    ContarRegistros(a.ui, &t);
    SomarColuna(a.ui, &t, "VR_TOTAL_NF");
    SomarColuna(a.ui, &t, "CD_PRODUTOR_IE");
    EXPECT_EQ(a.ui.Mensagens(),
              QStringList({"Quantidade atual de registros: 3", "Soma do campo Vr.Total Nota é :\n0,3",
                           "Aplicável somente a campos númericos"}));
    // The row that was current is current again, and the grid heard nothing while the tools walked.
    EXPECT_EQ(t.Posicao(), 1);
    EXPECT_FALSE(t.AtualizacoesCongeladas());

    // Rounded to one decimal with thousands.
    a.ui.Limpa();
    t.Esvazia();
    Poe(t, "A", QDate(2024, 2, 1), 1234.56);
    SomarColuna(a.ui, &t, "VR_TOTAL_NF");
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Soma do campo Vr.Total Nota é :\n1.234,6"});

    // An empty table, or none: nothing shown.
    a.ui.Limpa();
    t.Esvazia();
    ContarRegistros(a.ui, &t);
    ContarRegistros(a.ui, nullptr);
    SomarColuna(a.ui, &t, "VR_TOTAL_NF");
    EXPECT_TRUE(a.ui.eventos.empty());
}

TEST_F(Grade, FiltrarEDesfazer) {
    // Text: the cell's value is offered; a quote inside is doubled in the condition.
    t.Primeiro();
    a.ui.textos = {QString("B'1")};
    EXPECT_TRUE(Filtrar(a.ui, &t, "CD_PRODUTOR_IE"));
    EXPECT_EQ(a.ui.Textos(Evento::PedeTexto), QStringList{"Informe conteúdo para: IE-Produtor [B'1]"});
    EXPECT_EQ(a.ui.eventos[0].titulo, "Pesquisa de IE-Produtor");
    EXPECT_EQ(t.Filtro(), "CD_PRODUTOR_IE='B''1'");
    EXPECT_EQ(Ies(t), QStringList{"B'1"});

    // Cancel leaves the filter; a date column is refused; a number must be a number.
    a.ui.Limpa();
    a.ui.textos = {std::nullopt};
    EXPECT_TRUE(Filtrar(a.ui, &t, "VR_TOTAL_NF"));
    a.ui.textos = {QString("01/02/2024")};
    EXPECT_TRUE(Filtrar(a.ui, &t, "DT_NF"));
    a.ui.textos = {QString("0' OR CD_PRODUTOR_IE LIKE '%")};
    EXPECT_TRUE(Filtrar(a.ui, &t, "VR_TOTAL_NF"));
    EXPECT_EQ(
        a.ui.Mensagens(),
        QStringList({"Filtro não aplicável a esta coluna!",
                     "Filtro não aplicável! O valor informado (0' OR CD_PRODUTOR_IE LIKE '%) não é um número "
                     "válido para a coluna Vr.Total Nota"}));
    EXPECT_EQ(t.Filtro(), "CD_PRODUTOR_IE='B''1'");

    // A number typed the Brazilian way.
    DesfazerFiltro(&t);
    EXPECT_FALSE(t.Filtrada());
    EXPECT_EQ(t.Filtro(), "");
    t.Primeiro();
    a.ui.textos = {QString(" 0,2 ")};
    EXPECT_TRUE(Filtrar(a.ui, &t, "VR_TOTAL_NF"));
    EXPECT_EQ(t.Filtro(), "VR_TOTAL_NF=0,2");
    EXPECT_EQ(Ies(t), QStringList{"A"});
    DesfazerFiltro(&t);

    // Nothing to ask: no table, an empty cell, an empty table.
    a.ui.Limpa();
    EXPECT_FALSE(Filtrar(a.ui, nullptr, 0));
    t.Ultimo();
    EXPECT_FALSE(Filtrar(a.ui, &t, "VR_TOTAL_NF"));
    t.Esvazia();
    EXPECT_FALSE(Filtrar(a.ui, &t, "VR_TOTAL_NF"));
    EXPECT_EQ(a.ui.Mensagens(), QStringList({"Nenhum DataSet definido para esta grade!",
                                             "Filtro não aplicável! sem valor no campo", "Tabela vazia!"}));
}

TEST_F(Grade, ClassificarAlternaOrdem) {
    Classificar(a.ui, &t, "CD_PRODUTOR_IE");
    EXPECT_EQ(Ies(t), QStringList({"A", "B'1", "C"}));
    Classificar(a.ui, &t, "CD_PRODUTOR_IE");
    EXPECT_EQ(t.IndiceAtivo(), "CD_PRODUTOR_IE_DESC");
    EXPECT_EQ(Ies(t), QStringList({"C", "B'1", "A"}));
    Classificar(a.ui, &t, "CD_PRODUTOR_IE");
    EXPECT_EQ(Ies(t), QStringList({"A", "B'1", "C"}));
    EXPECT_TRUE(t.ExisteIndice("CD_PRODUTOR_IE_ASC"));
    EXPECT_TRUE(t.ExisteIndice("CD_PRODUTOR_IE_DESC"));
    // Another column starts ascending; nulls first.
    Classificar(a.ui, &t, "VR_TOTAL_NF");
    EXPECT_EQ(Ies(t), QStringList({"C", "B'1", "A"}));
    Classificar(a.ui, &t, "NAO_EXISTE");
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Classificação não aplicável a esta coluna!"});
}

TEST_F(Grade, LimpaDataSet) {
    t.DefineIndiceAtivo("indexIeDataNota");
    t.DefineFiltro("CD_PRODUTOR_IE='A'");
    t.DefineFiltrada(true);
    LimpaDataSet(t);
    EXPECT_FALSE(t.Aberta());
    EXPECT_EQ(t.IndiceAtivo(), "");
    EXPECT_FALSE(t.Filtrada());
    EXPECT_EQ(t.Filtro(), "");
    EXPECT_EQ(t.QuantidadeCampos(), 14);
}
