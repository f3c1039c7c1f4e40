// Exports of tables: the pipe-separated text file, the formatted workbooks, the text listing.

#include "ambiente_teste.h"
#include "disco_pequeno.h"
#include "export/exportacao.h"
#include "import/planilha_xlsx.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Every field type and the values that trip the rules: a 17-digit text, a ";", a 14-digit text, a long
// text starting with a letter, nulls, a hidden field.
void PreencheAmostra(Tabela& t) {
    // Columns in every export follow the order in which fields are added. The label "Inscrição"
    // replaces the name only when labels are asked for as titles.
    t.AdicionaCampo("CD_IE", TipoCampo::Texto, 20).rotulo = "Inscrição";
    t.AdicionaCampo("NM", TipoCampo::Texto, 40).rotulo = "Nome";
    // A text field of size 0 is written to the CSV with a leading apostrophe, even when empty:
    // "memo" becomes "'memo" and an empty value becomes "'".
    t.AdicionaCampo("OBS", TipoCampo::Texto, 0);
    t.AdicionaCampo("QT", TipoCampo::Inteiro);
    // This display format turns the decimal "1234,5" into "1.234,50" in the CSV.
    t.AdicionaCampo("VR", TipoCampo::Decimal).formatoExibicao = "#,##0.00";
    t.AdicionaCampo("DT", TipoCampo::Data);
    t.AdicionaCampo("DH", TipoCampo::DataHora);
    // The hidden field is left out of both the CSV and the workbook.
    t.AdicionaCampo("OCULTO", TipoCampo::Texto, 5).visivel = false;
    t.Abre();
    const QStringList linhas[] = {
        {"12345678901234567", "A;B;C", "memo", "5", "1234,5", "01/02/2024", "01/02/2024 10:20:30", "x"},
        {"ABCDEFGHIJKLMNOPQ", "", "", "", "", "", "", ""},
        {"12345678901234", "Leite ação", "", "-7", "-0,25", "31/12/2023", "", ""},
    };
    for (const QStringList& l : linhas) {
        t.Anexa();
        // Values are set by field index, so each list must follow the field order above.
        for (int i = 0; i < l.size(); ++i)
            t.DefineTexto(i, l[i]);
        t.Grava();
    }
}

// Titles are the field names without OCULTO, each line ending in "|\r\n".
const QByteArray kTituloNomes = "CD_IE|NM|OBS|QT|VR|DT|DH|\r\n";
// A 17-digit text gets an apostrophe while a 14-digit one and 17 letters do not. The ";" becomes
// "!", nulls are empty, and accented letters take one byte each.
const QByteArray kLinhasAmostra[] = {
    "'12345678901234567|A!B!C|'memo|5|1.234,50|01/02/2024|01/02/2024 10:20:30|\r\n",
    "ABCDEFGHIJKLMNOPQ||'|||||\r\n",
    "12345678901234|Leite a\xE7\xE3o|'|-7|-0,25|31/12/2023||\r\n",
};

// Returns one entry of the xlsx archive read with libzip. It returns empty when the archive cannot
// be opened or has no such entry.
QByteArray LeParte(const QString& xlsx, const char* parte) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(xlsx).constData(), ZIP_RDONLY, &erro);
    if (!z) return {};
    QByteArray r;
    zip_stat_t st;
    if (zip_stat(z, parte, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, parte, 0)) {
            // The buffer is sized from the entry's stat, then cut to the count actually read.
            r.resize(qsizetype(st.size));
            r.resize(qsizetype(zip_fread(f, r.data(), st.size)));
            zip_fclose(f);
        }
    }
    zip_close(z);
    return r;
}

} // namespace

TEST(ExportacaoCsv, RegrasDosValoresTitulosEFinsDeLinha) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela t("t");
    PreencheAmostra(t);
    // Row 1 is chosen so the export can be shown to restore the cursor afterwards.
    t.VaiParaPosicao(1);

    EXPECT_TRUE(ExpCSV(s, t, a.Caminho("saida.csv"), true));
    EXPECT_EQ(a.Le("saida.csv"), kTituloNomes + kLinhasAmostra[0] + kLinhasAmostra[1] + kLinhasAmostra[2]);
    EXPECT_EQ(t.Posicao(), 1);
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    // The success message names the folder with native separators and then the bare file name.
    EXPECT_EQ(a.ui.Mensagens()[0],
              "Dados exportados com sucesso para: \n\n" +
                  QDir::toNativeSeparators(QFileInfo(a.Caminho("saida.csv")).absolutePath()) +
                  "\ncomo saida.csv");

    // Display labels as titles.
    EXPECT_TRUE(ExpCSV(s, t, a.Caminho("rotulos.csv"), false));
    // Fields without a label fall back to their name: OBS, QT and the rest.
    EXPECT_TRUE(a.Le("rotulos.csv").startsWith("Inscri\xE7\xE3o|Nome|OBS|QT|VR|DT|DH|\r\n"));
}

TEST(ExportacaoCsv, NomeEscolhidoRecebeCsvQuandoAExtensaoNaoEExata) {
    // ".csv" is appended unless the name ends in exactly lower-case ".csv". A ".csv" in a folder,
    // in the middle or upper-cased does not count.
    const std::pair<QString, QString> casos[] = {
        {"/x/a", "/x/a.csv"},         {"/x/a.csv", "/x/a.csv"},     {"/x/a.CSV", "/x/a.CSV.csv"},
        {"/x/a.txt", "/x/a.txt.csv"}, {"/x.csv/a", "/x.csv/a.csv"}, {"/x/a.csv.txt", "/x/a.csv.txt.csv"},
    };
    for (const auto& [escolhido, esperado] : casos)
        EXPECT_EQ(AplicaExtensaoCsv(escolhido), esperado) << qPrintable(escolhido);

    // The grid entry: the dialog's answer goes through the rule; without a grid nothing happens.
    AmbienteTeste a;
    Tabela t("t");
    PreencheAmostra(t);
    // Without a grid no dialog is opened and no event is recorded.
    ExportaGradeParaCsv(a.s(), nullptr);
    EXPECT_TRUE(a.ui.eventos.empty());
    // The queued path is the save dialog's answer. "grade.CSV" gets ".csv" added by the rule
    // above.
    a.ui.arquivos.push_back(a.Caminho("grade.CSV"));
    ExportaGradeParaCsv(a.s(), &t);
    EXPECT_TRUE(a.Le("grade.CSV.csv").startsWith(kTituloNomes));
}

TEST(ExportacaoCsv, CancelamentoGuardaAsLinhasLidasComAviso) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela t("t");
    PreencheAmostra(t);
    // Escape is seen after the third field of the second row; the first Escape is answered No, the next Yes.
    a.ui.escapeApos = 8;
    a.ui.respostas = {false, true};

    // Cancelling still returns true, since the rows written so far are kept, and the system's
    // Cancelado flag is set.
    EXPECT_TRUE(ExpCSV(s, t, a.Caminho("parcial.csv"), true));
    EXPECT_TRUE(s.Cancelado);
    // The partial second row holds the three fields written before the confirmed Escape.
    EXPECT_EQ(a.Le("parcial.csv"), kTituloNomes + kLinhasAmostra[0] + "ABCDEFGHIJKLMNOPQ||'|\r\n");
    EXPECT_EQ(a.ui.Perguntas(), QStringList({"Confirma cancelamento?", "Confirma cancelamento?"}));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Tarefa cancelada pelo usuário!\nArquivo salvo parcialmente."});
}

TEST(ExportacaoCsv, DestinoImpossivelAvisaENaoDeixaArquivo) {
    AmbienteTeste a;
    Tabela t("t");
    PreencheAmostra(t);
    // One destination is in a folder that does not exist. The other is itself a folder named
    // pasta.csv.
    QDir().mkpath(a.Caminho("pasta.csv"));
    for (const QString& destino : {a.Caminho("falta/saida.csv"), a.Caminho("pasta.csv")}) {
        // Recorded messages are cleared, so each destination is checked for exactly one message.
        a.ui.Limpa();
        EXPECT_FALSE(ExpCSV(a.s(), t, destino, true));
        ASSERT_EQ(a.ui.Mensagens().size(), 1) << qPrintable(destino);
        EXPECT_TRUE(a.ui.Mensagens()[0].startsWith(kMsgErroExportacao + "\n\n"))
            << qPrintable(a.ui.Mensagens()[0]);
        // The message carries more than the prefix: the reason follows the blank line.
        EXPECT_GT(a.ui.Mensagens()[0].size(), kMsgErroExportacao.size() + 2);
    }
    // The missing folder is not created, the existing folder is left as it was, and no .tmp file
    // remains.
    EXPECT_FALSE(QFileInfo::exists(a.Caminho("falta")));
    EXPECT_TRUE(QFileInfo(a.Caminho("pasta.csv")).isDir());
    EXPECT_TRUE(QDir(a.Caminho("")).entryList({"*.tmp"}, QDir::Files).isEmpty());
}

TEST(ExportacaoExcel, TresFolhasComFormatosDatasETextosLongos) {
    AmbienteTeste a;
    Tabela prod("p"), rec("r"), nf("n");
    PreencheAmostra(prod);
    PreencheAmostra(rec);
    // The third table has one field and no rows.
    nf.AdicionaCampo("CD_PRODUTOR_IE", TipoCampo::Texto, 13);
    nf.Abre();
    const QString xlsx = a.Caminho("m.xlsx");
    // The three tables become three sheets with fixed names, in order, whatever the tables are
    // called.
    ASSERT_TRUE(ExportaParaExcelFormatadoMultiDataSet(a.s(), xlsx, {&prod, &rec, &nf}));
    EXPECT_EQ(a.ui.Textos(Evento::Status),
              QStringList({"Salvando planilha Produtores", "Salvando planilha Recebimentos-Leite",
                           "Salvando planilha Notas Fiscais - Globais"}));
    EXPECT_EQ(a.ui.progressoMaximo, 0);

    LeitorXlsx leitor(xlsx);
    ASSERT_EQ(leitor.QuantidadeFolhas(), 3);
    EXPECT_EQ(leitor.NomeFolha(1), "Produtores");
    EXPECT_EQ(leitor.NomeFolha(2), "Recebimentos-Leite");
    EXPECT_EQ(leitor.NomeFolha(3), "Notas Fiscais - Globais");
    const GradePlanilha g = leitor.LeFolha(2);
    // Four rows: titles plus the three sample rows.
    EXPECT_EQ(g.UltimaLinha(), 4);
    EXPECT_EQ(g.UltimaColuna(), 7); // the hidden field stays out
    const QStringList titulos = {"CD_IE", "NM", "OBS", "QT", "VR", "DT", "DH"};
    // Cells read back raw values, not the CSV forms: no thousands dot, ";" kept and no apostrophe.
    const QStringList linha2 = {"12345678901234567",  "A;B;C", "memo", "5", "1234,5", "01/02/2024",
                                "01/02/2024 10:20:30"};
    const QStringList linha4 = {"12345678901234", "Leite ação", "", "-7", "-0,25", "31/12/2023", ""};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(g.Texto(1, c), titulos[c - 1]);
        EXPECT_EQ(g.Texto(2, c), linha2[c - 1]) << c;
        EXPECT_EQ(g.Texto(4, c), linha4[c - 1]) << c;
    }
    // Empty values leave their cells empty.
    for (int c = 2; c <= 7; ++c)
        EXPECT_TRUE(g.Vazia(3, c)) << c;
    // A table without rows gives a sheet with only the title row.
    EXPECT_EQ(leitor.LeFolha(3).UltimaLinha(), 1);

    // The stored formats: any spreadsheet program shows the same.
    const QByteArray estilos = LeParte(xlsx, "xl/styles.xml");
    for (const char* f :
         {kFormatoInteiroExcel, kFormatoDecimalExcel, kFormatoDataExcel, kFormatoDataHoraExcel})
        EXPECT_TRUE(estilos.contains(QByteArray("formatCode=\"") + f + "\"")) << f;
    // Numbers are numbers, long digit texts are texts.
    const QByteArray folha = LeParte(xlsx, "xl/worksheets/sheet2.xml");
    // The 17-digit text is stored as an inline string, so it keeps every digit. The integer 5 in
    // D2 is stored as a number.
    EXPECT_TRUE(QString::fromUtf8(folha).contains(
        QRegularExpression(R"(<c r="A2" s="\d+" t="inlineStr"><is><t>12345678901234567</t>)")));
    EXPECT_TRUE(QString::fromUtf8(folha).contains(QRegularExpression(R"(<c r="D2" s="\d+"><v>5</v>)")));
}

TEST(ExportacaoExcel, LibreOfficeAbreAPlanilha) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    // The test is skipped when no soffice is on the PATH.
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice não instalado";
    AmbienteTeste a;
    Tabela prod("p"), rec("r"), nf("n");
    PreencheAmostra(prod);
    PreencheAmostra(rec);
    PreencheAmostra(nf);
    const QString xlsx = a.Caminho("m.xlsx");
    ASSERT_TRUE(ExportaParaExcelFormatadoMultiDataSet(a.s(), xlsx, {&prod, &rec, &nf}));
    QProcess p;
    // A profile inside the test folder keeps the conversion off the user's own LibreOffice
    // profile.
    p.start(soffice, {"--headless", "-env:UserInstallation=file://" + a.Caminho("lo"), "--convert-to", "csv",
                      "--outdir", a.Caminho("lo_saida"), xlsx});
    ASSERT_TRUE(p.waitForFinished(180000));
    QFile csv(a.Caminho("lo_saida/m.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray texto = csv.readAll();
    // The conversion writes the first sheet. The long digit text survives it in full.
    EXPECT_TRUE(texto.startsWith("CD_IE,NM,OBS,QT,VR,DT,DH")) << texto.constData();
    EXPECT_TRUE(texto.contains("12345678901234567,")) << texto.constData();
}

TEST(ExportacaoExcel, UmaTabelaPerguntaAcimaDeMilLinhasEAbreAPlanilha) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela t("t");
    t.AdicionaCampo("NR", TipoCampo::Inteiro);
    t.Abre();
    for (int i = 1; i <= 1001; ++i) {
        t.Anexa();
        t.DefineInteiro(0, i);
        t.Grava();
    }
    QStringList abertos;
    // Records the path that would be opened instead of opening it, and reports success.
    const auto abre = [&](const QString& c) {
        abertos << c;
        return true;
    };
    // 1001 rows ask first; No ends before the dialog.
    a.ui.respostas = {false};
    EXPECT_FALSE(ExportaParaExcelFormatado(s, t, abre));
    EXPECT_EQ(
        a.ui.Perguntas(),
        QStringList{"1001 registros retornados\n\nExportar diretamente para um formato Excel é um pouco mais "
                    "demorado que para formatos simples de texto (.txt/.csv).\n\nProsseguir mesmo assim?"});

    // Exactly 1000 rows export at once; the period's name is proposed and ".xlsx" completes the answer.
    t.Ultimo();
    t.Exclui();
    a.ui.Limpa();
    // This name is proposed in the save dialog and is the first UI event recorded. The answer
    // "consulta" has no extension and gets ".xlsx".
    s.Parametros.Arquivo_Xls = s.DirXLS + "/BRV_H01.xlsx";
    a.ui.arquivos.push_back(a.Caminho("consulta"));
    EXPECT_TRUE(ExportaParaExcelFormatado(s, t, abre));
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
    EXPECT_EQ(a.ui.eventos.front().texto, s.Parametros.Arquivo_Xls);
    EXPECT_EQ(abertos, QStringList{a.Caminho("consulta.xlsx")});
    EXPECT_EQ(a.ui.UltimoStatus(), "Concluído");
    EXPECT_TRUE(
        a.ui.Textos(Evento::Status).contains("Percentual exportado: 50,00% Para cancelar pressione ESC"));
    LeitorXlsx leitor(a.Caminho("consulta.xlsx"));
    // A single-table export names its sheet Consulta_1.
    EXPECT_EQ(leitor.NomeFolha(1), "Consulta_1");
    const GradePlanilha g = leitor.LeFolha(1);
    // Row 1 holds the titles, so row 1001 holds the value 1000.
    EXPECT_EQ(g.UltimaLinha(), 1001);
    EXPECT_EQ(g.Texto(1001, 1), "1000");
}

TEST(ExportacaoExcel, CancelamentoNaoSalvaNada) {
    AmbienteTeste a;
    Tabela t("t");
    PreencheAmostra(t);
    a.ui.arquivos.push_back(a.Caminho("c.xlsx"));
    // Each row has seven visible fields, so 7 + 3 falls on the third field of the second row.
    a.ui.escapeApos = 7 + 3; // in the second row
    a.ui.respostas = {true};
    // The opener fails the test if called: a cancelled export opens nothing.
    EXPECT_FALSE(ExportaParaExcelFormatado(a.s(), t, [](const QString&) {
        ADD_FAILURE() << "nada a abrir";
        return true;
    }));
    EXPECT_TRUE(a.s().Cancelado);
    EXPECT_EQ(a.ui.Perguntas(), QStringList{"Confirma cancelamento desta exportação?"});
    EXPECT_EQ(a.ui.Mensagens(),
              QStringList{"Exportação cancelada pelo usuário com 66,67% do conteúdo total"});
    // Neither c.xlsx nor any temporary file with that prefix is left.
    EXPECT_TRUE(QDir(a.Caminho("")).entryList({"c.xlsx*"}, QDir::Files).isEmpty());
}

TEST(ExportacaoExcel, DiscoCheioGuardaAPlanilhaAnterior) {
    // A 256 KiB disk. The test is skipped where it cannot be mounted.
    DiscoPequeno disco(256 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco pequeno";
    AmbienteTeste a;
    Tabela t("t");
    PreencheAmostra(t);
    const QString xlsx = disco.Caminho() + "/m.xlsx";
    ASSERT_TRUE(ExportaParaExcelFormatadoMultiDataSet(a.s(), xlsx, {&t}));
    QFile antes(xlsx);
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
    const QByteArray bom = antes.readAll();
    antes.close();

    // With the disk full, the two-sheet export fails.
    disco.Enche();
    EXPECT_FALSE(ExportaParaExcelFormatadoMultiDataSet(a.s(), xlsx, {&t, &t}));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith(kMsgErroExportacao + "\n\n"))
        << qPrintable(a.ui.Mensagens()[0]);
    // The message ends with the system text for ENOSPC. The earlier workbook stays byte for byte
    // and no m.xlsx.* file remains.
    EXPECT_TRUE(a.ui.Mensagens()[0].endsWith(TextoErroSistema(ENOSPC))) << qPrintable(a.ui.Mensagens()[0]);
    QFile depois(xlsx);
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), bom);
    EXPECT_TRUE(QDir(disco.Caminho()).entryList({"m.xlsx.*"}, QDir::Files).isEmpty());
}

TEST(ExportacaoTexto, ListagemGravadaComONomeDaMidia) {
    AmbienteTeste a;
    Sistema& s = a.s();
    // The name comes from inside the media: a path in it leads nowhere else.
    for (const QString& nome :
         {QString("BRV_H01_0000000000183_202201.xml"), QString("../../BRV_H01_0000000000183_202201.xml")}) {
        a.ui.Limpa();
        // "\n" is written as "\r\n" and the text is encoded one byte per accented letter.
        EXPECT_TRUE(ExportaTextoParaArquivo(s, nome, "Linha ação\nfim"));
        EXPECT_EQ(a.Le("Exportacoes_TXT/BRV_H01_0000000000183_202201.txt"),
                  QByteArray("Linha a\xE7\xE3o\r\nfim"));
        EXPECT_EQ(a.ui.Mensagens(),
                  QStringList{"Arquivo salvo na pasta-raiz da aplicação (...\\Exportacoes_TXT) "
                              "como:\nBRV_H01_0000000000183_202201.txt"});
    }
    a.ui.Limpa();
    // An empty name fails with the export error message.
    EXPECT_FALSE(ExportaTextoParaArquivo(s, "", "x"));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith(kMsgErroExportacao));
}
