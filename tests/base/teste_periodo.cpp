/*
 * Tests the month period built by RetornaPeriodo: its dates and texts, and which inputs are
 * refused. It also checks the file names GeraNomesPeriodo derives from a period, a segment and an
 * IE, and how RetornaSegmentoSelecionado splits a combo entry. Finally it checks the stage log
 * written by GravaEstagios, both when the file can be written and when it cannot.
 */
#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "base/estagios.h"
#include "base/periodo.h"
#include "sistema/nomes_periodo.h"
#include "util/codificacao.h"
#include "util/formatos.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

TEST(Periodo, DatasETextosDoMes) {
    struct Caso {
        int ano, mes;
        QString fimMes, iniSub, fimSub, anoMes, combos;
    };
    // The expected end of the following month matches adding one month to FimMes, with the day cut
    // to the shorter month. 31/01/2024 gives 29/02/2024, 31/01/2023 gives 28/02/2023, 31/03 gives
    // 30/04, and 31/12/2024 gives 31/01/2025.
    const Caso casos[] = {
        // Leap February is the next month's end bound of January.
        {2024, 1, "31/01/2024", "01/02/2024", "29/02/2024", "202401", "Janeiro/2024"},
        {2024, 2, "29/02/2024", "01/03/2024", "29/03/2024", "202402", "Fevereiro/2024"},
        {2023, 2, "28/02/2023", "01/03/2023", "28/03/2023", "202302", "Fevereiro/2023"},
        {2023, 1, "31/01/2023", "01/02/2023", "28/02/2023", "202301", "Janeiro/2023"},
        // The day is kept, not moved to the month's end: 30/04 gives 30/05.
        {2024, 4, "30/04/2024", "01/05/2024", "30/05/2024", "202404", "Abril/2024"},
        {2024, 3, "31/03/2024", "01/04/2024", "30/04/2024", "202403", "Março/2024"},
        {2024, 12, "31/12/2024", "01/01/2025", "31/01/2025", "202412", "Dezembro/2024"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.anoMes.toStdString());
        // The extension is given in upper case here and is expected back in lower case as
        // dsExtensaoFonte.
        const auto p = RetornaPeriodo(c.ano, c.mes, ".XML");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->ano, c.ano);
        EXPECT_EQ(p->mes, c.mes);
        EXPECT_EQ(p->IniMes, QDate(c.ano, c.mes, 1));
        EXPECT_EQ(FormataData(p->FimMes), c.fimMes);
        EXPECT_EQ(FormataData(p->IniMesSubsequente), c.iniSub);
        EXPECT_EQ(FormataData(p->FimMesSubsequente), c.fimSub);
        EXPECT_EQ(p->dsAnoMes, c.anoMes);
        // dsPeriodo joins the first and last days of the month with " a ", for example "01/02/2024
        // a 29/02/2024".
        EXPECT_EQ(p->dsPeriodo, FormataData(p->IniMes) + " a " + c.fimMes);
        EXPECT_EQ(p->dsPeriodoSubsequente, c.iniSub + " a " + c.fimSub);
        EXPECT_EQ(p->dsPeriodoDescricaoCombos, c.combos);
        EXPECT_EQ(p->dsExtensaoFonte, ".xml");
    }
    // Year 0 and months outside 1 to 12 give an empty result instead of a period.
    EXPECT_FALSE(RetornaPeriodo(0, 1, ".xml"));
    EXPECT_FALSE(RetornaPeriodo(2024, 0, ".xml"));
    EXPECT_FALSE(RetornaPeriodo(2024, 13, ".xml"));
}

TEST(Periodo, NomesDoPeriodoESegmento) {
    AmbienteTeste a;
    Sistema& s = a.s();
    CriaDiretorios(s);
    s.ModoOperacional = moModoOperacionalProducao;
    s.SegmentoSelecionado = RetornaSegmentoSelecionado({"01 - Brenvo"}, 0);
    // The period's extension is .xlsx, yet names for all three extensions are generated.
    s.Periodo = *RetornaPeriodo(2024, 2, ".xlsx");
    // Preset so the test can show that GeraNomesPeriodo leaves Arquivo_Zib alone.
    s.Parametros.Arquivo_Zib = "intocado";
    GeraNomesPeriodo(s, "0623079040081");

    // The stem is built from segment code 01, the IE passed in and dsAnoMes 202402. Each folder
    // gets the same stem with its own suffix and extension.
    const QString r = "/BRV_P_01_0623079040081_202402";
    const TParametros& p = s.Parametros;
    const std::pair<QString, QString> esperados[] = {
        {p.TabelasFontes_xml, s.DirArquivosSalvos + r + ".xml"},
        {p.TabelasFontes_txt, s.DirArquivosSalvos + r + ".txt"},
        {p.TabelasFontes_xlsx, s.DirArquivosSalvos + r + ".xlsx"},
        {p.TabelasCarga_xml, s.DirArquivosSalvos + r + "_Carga.xml"},
        {p.TabelasCarga_txt, s.DirArquivosSalvos + r + "_Carga.txt"},
        {p.TabelasCarga_xlsx, s.DirArquivosSalvos + r + "_Carga.xlsx"},
        {p.TabelaCarga_Produtores_xml, s.DirArquivosSalvos + r + "_Carga_Produtores.xml"},
        {p.TabelaCarga_Dados_xml, s.DirArquivosSalvos + r + "_Carga_Dados.xml"},
        {p.TabelaCarga_NotasFiscais_xml, s.DirArquivosSalvos + r + "_Carga_NotasFiscais.xml"},
        {p.TabelasCargaExemplo_xml, s.DirExemplos + r + "_Carga_Exemplo.xml"},
        {p.TabelasCargaExemplo_txt, s.DirExemplos + r + "_Carga_Exemplo.txt"},
        {p.TabelasCargaExemplo_xlsx, s.DirExemplos + r + "_Carga_Exemplo.xlsx"},
        {p.Arquivo_Bin, s.DirBIN + r + ".bin"},
        {p.Arquivo_Xls, s.DirXLS + r + ".xlsx"},
        {p.Arquivo_Xml, s.DirXML + r + ".xml"},
    };
    for (const auto& [obtido, esperado] : esperados)
        EXPECT_EQ(obtido, esperado);
    EXPECT_EQ(p.Arquivo_Zib, "intocado");
    // No name is generated for Arquivo_txt or Arquivo_Csv.
    EXPECT_TRUE(p.Arquivo_txt.isEmpty());
    EXPECT_TRUE(p.Arquivo_Csv.isEmpty());

    // An index of -1 means nothing is selected and gives a segment with empty code and
    // description.
    const TSegmento nenhum = RetornaSegmentoSelecionado({"01 - Brenvo"}, -1);
    EXPECT_TRUE(nenhum.Codigo.isEmpty());
    EXPECT_TRUE(nenhum.Descricao.isEmpty());
    // The code is read from the entry "02 - " followed by 120 letters. The description is cut to
    // 100 characters.
    const TSegmento longo = RetornaSegmentoSelecionado({"x", "02 - " + QString(120, 'a')}, 1);
    EXPECT_EQ(longo.Codigo, "02");
    EXPECT_EQ(longo.Descricao.size(), 100);
}

TEST(Estagios, ArquivoEmWindows1252ComCrLfSubstituidoACadaGravacao) {
    AmbienteTeste a;
    Sistema& s = a.s();
    // The old content is longer than the new content, so a file that was overwritten without
    // truncating would keep a tail.
    a.Grava("Estágios-Processo.txt", "conteúdo antigo, mais longo que o novo\r\n\r\n\r\n");
    RegistraEstagio(s.slEstagios, kFormPrincipal, " Processo - 14-C");
    RegistraEstagio(s.slEstagios, kFormSelecionaArquivoFonte, " Processo - 07-C /w/a.xml não encontrado!");
    ASSERT_TRUE(GravaEstagios(s.DirCorrente, s.slEstagios));
    // Each line is the form's prefix followed by the stage text, ending in CRLF. The "ã" is
    // written as the single Windows-1252 byte.
    EXPECT_EQ(a.Le("Estágios-Processo.txt"),
              QByteArray("fPrincipal Processo - 14-C\r\n"
                         "fSelecionaArquivoFonte Processo - 07-C /w/a.xml n\xe3o encontrado!\r\n"));

    // Where the file cannot be written the log stays in memory and the work goes on.
    QFile::remove(a.Caminho("Estágios-Processo.txt"));
    // A folder with the file's name makes writing fail. GravaEstagios reports false and the two
    // entries stay in slEstagios.
    QDir().mkpath(a.Caminho("Estágios-Processo.txt"));
    EXPECT_FALSE(GravaEstagios(s.DirCorrente, s.slEstagios));
    EXPECT_EQ(s.slEstagios.size(), 2);
}
