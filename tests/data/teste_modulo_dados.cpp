/*
 * Builds a ModuloDados and checks that each of its tables is open, with its fields in a fixed
 * order and its active index. Then it checks some labels, a hidden field, named indices and two
 * display conversions of stored values.
 */
#include "ambiente_teste.h"
#include "data/modulo_dados.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

// Fields are compared by position, so a field added or moved anywhere shifts every later one and
// fails here.
TEST(ModuloDados, TabelasComCamposRotulosEIndices) {
    ModuloDados m;
    struct Caso {
        Tabela* tabela;
        QStringList campos;
        QString indiceAtivo;
    } casos[] = {
        {&m.cdsDeclarantes,
         {"ID", "NM_DECLARANTE", "CD_CNPJ", "CD_IE", "DS_EMAIL", "CD_CNAE", "CD_SEGMENTO", "DS_SEGMENTO"},
         ""},
        {&m.cdsProdutores, {"CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"}, "indexIeProdutor"},
        {&m.cdsNotasFiscais,
         {"CD_PRODUTOR_IE", "DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE", "FL_RESPONSABILIDADE", "QT_LITROS",
          "VR_TOTAL_NF", "VR_MERCADORIA", "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"},
         ""},
        {&m.cdsDados, {"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"}, ""},
        {&m.cdsArquivosTransmissiveis,
         {"FL_ENVIAR", "FL_ANULAR", "TM_ARQUIVO", "QT_OPERACOES", "CD_CNPJ", "CD_IE", "NM_DECLARANTE",
          "NM_ARQUIVO", "DT_GERACAO_XML", "DT_ARQUIVO", "FL_TRANSMITIDO", "DT_PROTOCOLO", "HR_PROTOCOLO",
          "NR_PROTOCOLO", "QT_ITENS", "CD_SHA1"},
         "cdsArquivosTransmissiveisIndex1"},
    };
    for (const auto& c : casos) {
        ASSERT_EQ(c.tabela->QuantidadeCampos(), c.campos.size()) << c.tabela->Nome().toStdString();
        for (int i = 0; i < c.campos.size(); ++i)
            EXPECT_EQ(c.tabela->CampoDef(i).Nome(), c.campos[i]);
        EXPECT_TRUE(c.tabela->Aberta());
        // An empty name means no active index, so the rows are in natural order.
        EXPECT_EQ(c.tabela->IndiceAtivo(), c.indiceAtivo) << c.tabela->Nome().toStdString();
    }
    EXPECT_EQ(m.cdsProdutores.CampoDef("NM_PRODUTOR").rotulo, "Produtor-Nome");
    // ID of cdsDeclarantes exists but is marked not visible.
    EXPECT_FALSE(m.cdsDeclarantes.CampoDef("ID").visivel);
    EXPECT_TRUE(m.cdsDeclarantes.ExisteIndice("INDEX1"));
    EXPECT_TRUE(m.cdsDados.ExisteIndice("idxIeProdutorDtRemessa"));

    // The freight flag shows its meaning; other values as stored.
    m.cdsNotasFiscais.Anexa();
    m.cdsNotasFiscais.DefineTexto("FL_RESPONSABILIDADE", "P");
    m.cdsNotasFiscais.DefineDecimal("VR_TOTAL_NF", 1234.5);
    m.cdsNotasFiscais.Grava();
    EXPECT_EQ(m.cdsNotasFiscais.TextoExibicao("FL_RESPONSABILIDADE"), "Produtor");
    m.cdsArquivosTransmissiveis.Anexa();
    // An integer size is shown with dots between thousands: 1234567 becomes "1.234.567".
    m.cdsArquivosTransmissiveis.DefineInteiro("TM_ARQUIVO", 1234567);
    m.cdsArquivosTransmissiveis.Grava();
    // TextoExibicao reads the current row, which is the one just posted.
    EXPECT_EQ(m.cdsArquivosTransmissiveis.TextoExibicao("TM_ARQUIVO"), "1.234.567");
}
