// The spreadsheet-version bar follows the format of the source-file dialog whenever the dialog asks.

#include "ambiente_teste.h"

#include "app/versao_planilha.h"
#include "import/leitor_xlsx.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(VersaoPlanilha, BarraSegueOFormatoDoDialogo) {
    AmbienteTeste a;
    EstadoSelecaoArquivoFonte e;
    const GanchosSelecaoArquivoFonte g = RetornaGanchosComVersaoExcel(a.s(), [&e] { return &e; });
    ASSERT_TRUE(g.AtualizaVersaoExcel && g.LinhaDeclaranteSelecionada);

    e.indiceFormato = 0; // ".XLSX"
    g.AtualizaVersaoExcel();
    EXPECT_EQ(a.s().tela.versaoExcel, TextoIndicadorVersaoExcel(".XLSX"));
    EXPECT_TRUE(a.s().tela.versaoExcel.startsWith("Opção de formato: .XLSX versão Excel "));
    e.indiceFormato = 1; // ".XML": no spreadsheet program involved
    g.AtualizaVersaoExcel();
    EXPECT_EQ(a.s().tela.versaoExcel, QString());

    // Before the dialog exists the hook does nothing.
    a.s().tela.versaoExcel = "x";
    RetornaGanchosComVersaoExcel(a.s(), [] {
        return static_cast<const EstadoSelecaoArquivoFonte*>(nullptr);
    }).AtualizaVersaoExcel();
    EXPECT_EQ(a.s().tela.versaoExcel, "x");
}
