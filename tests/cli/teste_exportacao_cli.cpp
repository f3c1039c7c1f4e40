// brenvo-cli exportar: a generated media as the three-sheet workbook and as one text file per table.

#include "executa_cli.h"
#include "import/planilha_xlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

using namespace brenvo;

namespace {

// Counts CRLF line ends, which is one per line for a file whose every line ends in CRLF. It
// returns -1 when the file cannot be opened, so a missing file never matches a sheet's row count.
int Linhas(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(f.readAll().count("\r\n"));
}

} // namespace

TEST(ExportacaoCli, MidiaParaPlanilhaEParaCsv) {
    QTemporaryDir pasta;
    const QString demo = pasta.filePath("demo");
    // The demo run builds a workspace whose "Arquivos_ZIB" holds the month named below, and both
    // exports read from it.
    ASSERT_EQ(ExecutaCli({"demo", "--pasta", demo}).saida, 0);
    const QString nome = "BRV_H_01_0000000000183_202201";

    // A name in "Arquivos_ZIB".
    const QString xlsx = pasta.filePath("m.xlsx");
    // Only the bare media name is passed here. The workspace comes from "--pasta".
    Resultado r = ExecutaCli({"exportar", nome + ".zib", "--xlsx", xlsx, "--pasta", demo});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();

    // A path; one file per table, the field names as titles.
    QDir().mkpath(pasta.filePath("csv"));
    r = ExecutaCli({"exportar", demo + "/Arquivos_ZIB/" + nome + ".zib", "--csv", pasta.filePath("csv"),
                    "--pasta", demo});
    ASSERT_EQ(r.saida, 0) << r.saidaErro.toStdString();

    // Sheets are numbered from 1, so the loop's index k reads sheet k + 1 for the table at
    // position k.
    LeitorXlsx leitor(xlsx);
    ASSERT_EQ(leitor.QuantidadeFolhas(), 3);
    const QString tabelas[] = {"_Produtores.csv", "_Recebimentos.csv", "_NotasFiscais.csv"};
    const QString folhas[] = {"Produtores", "Recebimentos-Leite", "Notas Fiscais - Globais"};
    // Each table's text file is paired with the sheet at the same position. For example, with a
    // header and 12 records the sheet's last row is 13 and the file has 13 CRLF line ends, so
    // every record is one line in both.
    for (int k = 0; k < 3; ++k) {
        const QString csv = pasta.filePath("csv/" + nome + tabelas[k]);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
        // The header line holds the field names separated by '|', and all three tables start with
        // CD_PRODUTOR_IE.
        EXPECT_TRUE(f.readLine().startsWith("CD_PRODUTOR_IE|")) << csv.toStdString();
        EXPECT_EQ(leitor.NomeFolha(k + 1), folhas[k]);
        const GradePlanilha g = leitor.LeFolha(k + 1);
        // A last row above 1 means at least one record follows the header.
        EXPECT_GT(g.UltimaLinha(), 1) << folhas[k].toStdString();
        EXPECT_EQ(g.UltimaLinha(), Linhas(csv)) << folhas[k].toStdString();
        EXPECT_EQ(g.Texto(1, 1), "CD_PRODUTOR_IE");
    }
}

// Each misuse exits 2: no output option, both outputs at once, and a media name not in the
// workspace. None of them creates the workbook.
TEST(ExportacaoCli, UsoErradoOuMidiaAusente) {
    QTemporaryDir pasta;
    const QString saida = pasta.filePath("m.xlsx");
    EXPECT_EQ(ExecutaCli({"exportar", "x.zib", "--pasta", pasta.path()}).saida, 2);
    EXPECT_EQ(
        ExecutaCli({"exportar", "x.zib", "--xlsx", saida, "--csv", pasta.path(), "--pasta", pasta.path()})
            .saida,
        2);
    // The refusal must name the missing media in standard error.
    const Resultado r = ExecutaCli({"exportar", "nenhuma.zib", "--xlsx", saida, "--pasta", pasta.path()});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaErro.contains("nenhuma.zib")) << r.saidaErro.toStdString();
    EXPECT_FALSE(QFile::exists(saida));

    // Not a media: a file that does not expand.
    QFile falsa(pasta.filePath("falsa.zib"));
    ASSERT_TRUE(falsa.open(QIODevice::WriteOnly));
    falsa.write("nada");
    falsa.close();
    // A file with four plain bytes cannot be expanded, so the run is refused with 2 and no
    // workbook is left behind.
    EXPECT_EQ(ExecutaCli({"exportar", falsa.fileName(), "--xlsx", saida, "--pasta", pasta.path()}).saida, 2);
    EXPECT_FALSE(QFile::exists(saida));
}
