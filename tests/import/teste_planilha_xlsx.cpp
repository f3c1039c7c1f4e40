/*
 * Checks the xlsx reader end to end. Workbooks come from data files saved by other programs or are
 * generated by the test helpers; LeitorXlsx opens them and reads a sheet into a GradePlanilha,
 * whose cells are compared as display text. The free functions TextoNumeroPlanilha, FormatoEhData
 * and TextoDataPlanilha are checked directly and then again through a written workbook, so the
 * same rules are seen from both sides. The later tests hand-build or damage packages to check grid
 * bounds, memory, the limits in LimitesXlsx, and that each failure tested surfaces as an
 * ErroPlanilha whose message names the file, the part and the reason.
 */
#include "ambiente_teste.h"
#include "planilhas_teste.h"

#include "import/planilha_xlsx.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Runs f and returns the text of the ErroPlanilha it throws; any other exception passes through to
// the test. When nothing is thrown, the sentinel text contains none of the expected fragments, so
// a find on it fails and the test reports the missing error.
std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErroPlanilha& e) {
        return e.Mensagem().toStdString();
    }
    return "(nenhum erro)";
}

// Every cell of the used rectangle, "linha coluna texto" (an error cell as "<erro>").
std::map<std::pair<int, int>, std::string> Celulas(const GradePlanilha& g) {
    std::map<std::pair<int, int>, std::string> r;
    // Rows and columns are 1-based and both bounds are inclusive. Cells that are Vazia are left
    // out, so a cell holding an empty string and an absent cell look the same here.
    for (int l = 1; l <= g.UltimaLinha(); ++l)
        for (int c = 1; c <= g.UltimaColuna(); ++c)
            if (!g.Vazia(l, c)) r[{l, c}] = g.Erro(l, c) ? "<erro>" : std::string(g.Utf8(l, c));
    return r;
}

// Holds a temporary directory that is deleted with the object, so a test's files vanish when its
// Pasta goes out of scope. Caminho only builds a path inside it and does not create the file.
struct Pasta {
    QTemporaryDir dir;
    QString Caminho(const char* nome = "p.xlsx") const { return dir.filePath(nome); }
};

} // namespace

// Workbooks saved by other programs read as their companion list says.
TEST(PlanilhaXlsx, PastasDeOutrosProgramasComoAListaEsperada) {
    // The companion list has one tab-separated line per cell: sheet name, row, column and expected
    // text. Empty lines and lines starting with '#' are skipped.
    QFile lista(CaminhoDados("import", "planilhas/tipos.esperado.txt"));
    ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
    std::map<std::string, std::map<std::pair<int, int>, std::string>> esperado;
    for (const QByteArray& linha : lista.readAll().split('\n')) {
        if (linha.isEmpty() || linha.startsWith('#')) continue;
        const QList<QByteArray> c = linha.split('\t');
        ASSERT_EQ(c.size(), 4) << linha.toStdString();
        esperado[c[0].toStdString()][{c[1].toInt(), c[2].toInt()}] = c[3].toStdString();
    }
    for (const char* programa : {"libreoffice", "openpyxl"}) {
        SCOPED_TRACE(programa);
        LeitorXlsx pasta(CaminhoDados("import", QStringLiteral("planilhas/tipos.%1.xlsx").arg(programa)));
        ASSERT_EQ(pasta.QuantidadeFolhas(), 3);
        for (int i = 1; i <= 3; ++i) {
            const std::string nome = pasta.NomeFolha(i).toStdString();
            // operator[] inserts an empty map for a sheet name the list lacks, so the final check
            // that esperado still has three entries catches an unexpected sheet name.
            auto celulas = esperado[nome];
            // openpyxl keeps the formula with an empty stored result: no cell, a formula without value.
            const bool formula = std::string(programa) == "openpyxl" && nome == "Tipos";
            // celulas is a copy, so erasing the formula cell here leaves esperado intact for the
            // other program's pass.
            if (formula) celulas.erase({6, 2});
            const GradePlanilha g = pasta.LeFolha(i);
            EXPECT_EQ(Celulas(g), celulas) << nome;
            using Posicoes = std::vector<std::pair<int, int>>;
            // FormulasSemValor lists (row, column) pairs; only the openpyxl Tipos sheet should
            // report B6.
            EXPECT_EQ(g.FormulasSemValor(), (formula ? Posicoes{{6, 2}} : Posicoes{})) << nome;
        }
    }
    EXPECT_EQ(esperado.size(), 3u);
}

// Numbers come back as the spreadsheet shows them, whether the file wrote the shortest text or 17 digits.
TEST(PlanilhaXlsx, NumerosComoAPlanilhaMostra) {
    // Values follow a 15-significant-digit display with a comma as decimal mark. 0.1 + 0.2 is
    // 0.30000000000000004 as a double but shows as 0,3. 123456789012345 has 15 digits and stays
    // plain, while 1234567890123456 has 16 and switches to E notation rounded to 15 digits. 0.0001
    // stays plain but 0.00001 becomes 1E-5, and -0.0 shows as 0.
    const std::vector<std::pair<double, std::string>> casos = {
        {42, "42"},
        {620000000131, "620000000131"},
        {150.5, "150,5"},
        {0.3, "0,3"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {-2.5, "-2,5"},
        {-0.0, "0"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1,23456789012346E15"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {99999999999999.9, "99999999999999,9"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {1234.25, "1234,25"},
    };
    Pasta p;
    FolhaTeste f{"Numeros", {}};
    for (const auto& [v, texto] : casos) {
        f.linhas.push_back({Cel(v)});
        // Each value is checked once as pure formatting and again after a round trip through a
        // written workbook, so the digits the writer chose cannot change the text.
        EXPECT_EQ(TextoNumeroPlanilha(v), texto) << v;
    }
    GravaPastaXlsx(p.Caminho(), {f});
    // Row i+1 of the single column holds case i, in the order pushed.
    const GradePlanilha g = LeitorXlsx(p.Caminho()).LeFolha(1);
    ASSERT_EQ(g.UltimaLinha(), static_cast<int>(casos.size()));
    for (std::size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(g.Utf8(static_cast<int>(i) + 1, 1), casos[i].second) << casos[i].first;
}

TEST(PlanilhaXlsx, FormatosDeDataEDatas) {
    // Bracketed sections such as colours and [$...] tags, quoted text and backslash-escaped
    // characters are not date tokens. The d in "dias" and in "d" does not make a date format,
    // while [h] elapsed hours does.
    const std::vector<std::pair<const char*, bool>> formatos = {
        {"dd/mm/yyyy", true},
        {"yyyy\\-mm\\-dd", true},
        {"d-mmm-yy", true},
        {"[h]:mm:ss", true},
        {"hh:mm", true},
        {"[$-416]d/m/yyyy", true},
        {"dd/mm/yyyy\\ hh:mm:ss", true},
        {"General", false},
        {"0.00", false},
        {"#,##0 \"dias\"", false},
        {"[Red]0.00", false},
        {"0.00E+00", false},
        {"@", false},
        {"[$R$-416] #,##0.00", false},
        {"0;[Red]\\-0;\"d\"", false},
    };
    for (const auto& [codigo, data] : formatos)
        EXPECT_EQ(FormatoEhData(codigo), data) << codigo;

    // Each tuple holds the serial, whether the 1904 system applies, and the expected text. The
    // fraction of a day gives the time: 0.6043402778 × 86400 ≈ 52215 s, which is 14:30:15, while a
    // whole serial prints no time. Under 1904, 43894 lands on the same day that 45356 gives under
    // 1900, 1462 days apart. Serials 59 and 61 fall on consecutive calendar days, and a negative
    // serial yields empty text.
    const std::vector<std::tuple<double, bool, std::string>> datas = {
        {45356, false, "05/03/2024"},
        {45356.6043402778, false, "05/03/2024 14:30:15"},
        {45356.999999999, false, "06/03/2024"}, // rounds to the next midnight
        {43894, true, "05/03/2024"},
        {0, false, "30/12/1899"},
        {1, false, "01/01/1900"},
        {59, false, "28/02/1900"},
        {61, false, "01/03/1900"},
        {0.5, false, "30/12/1899 12:00:00"},
        {-1, false, ""},
    };
    for (const auto& [serial, s1904, texto] : datas)
        EXPECT_EQ(TextoDataPlanilha(serial, s1904), texto) << serial;

    // In a workbook the cell's format decides: built-in, custom, or none.
    Pasta p;
    // Row 1 mixes date codes, a numeric code and a cell with no format; Cel::Dia writes a date
    // cell from a QDate. Both the numeric-format and the unformatted serials read back as the
    // plain number.
    GravaPastaXlsx(p.Caminho(), {{"Datas",
                                  {{Cel(45356.0, "dd/mm/yyyy"), Cel(45356.6043402778, "yyyy-mm-dd hh:mm:ss"),
                                    Cel(45657.0, "d-mmm-yy"), Cel(45356.0, "0.00"), Cel(45356.0)},
                                   {Cel::Dia(QDate(2024, 1, 31))}}}});
    const GradePlanilha g = LeitorXlsx(p.Caminho()).LeFolha(1);
    EXPECT_EQ(g.Utf8(1, 1), "05/03/2024");
    EXPECT_EQ(g.Utf8(1, 2), "05/03/2024 14:30:15");
    // The d-mmm-yy cell still reads as dd/mm/yyyy, as the yyyy-mm-dd cell did: once a code counts
    // as a date, the display text uses one fixed date layout.
    EXPECT_EQ(g.Utf8(1, 3), "31/12/2024");
    EXPECT_EQ(g.Utf8(1, 4), "45356");
    EXPECT_EQ(g.Utf8(1, 5), "45356");
    EXPECT_EQ(g.Utf8(2, 1), "31/01/2024");
}

// What no ordinary writer makes: sheet order apart from part names, a chart sheet, the 1904 system,
// inline and rich texts, escapes, cells and rows without references, out of order, booleans, ISO dates,
// formulas without a result, and formatted cells far beyond the values.
TEST(PlanilhaXlsx, PacoteFeitoAMao) {
    // PastaManual holds raw XML fragments for shared strings, number formats, cell styles and
    // sheets. Gera turns them into package parts, which are then edited as plain text before being
    // zipped.
    PastaManual m;
    m.data1904 = true;
    // String 0 holds an escaped ampersand and an _x000D_ escape, which read as '&' and a carriage
    // return. String 1 has two rich runs plus a phonetic run, and only the runs' text is kept.
    // String 2 is empty and so gives no cell.
    m.textos = "<si><t>A &amp; B_x000D_C</t></si>"
               "<si><r><t>ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">co </t></r>"
               "<rPh sb=\"0\" eb=\"1\"><t>FONETICA</t></rPh></si>"
               "<si><t/></si>";
    m.formatos = "<numFmt numFmtId=\"200\" formatCode=\"dd/mm/yyyy\"/>";
    // Style index 1 points at custom format 200 and index 2 at built-in format 14. Both make the
    // serials in row 3 dates, read in the 1904 system set above.
    m.estilos = "<xf numFmtId=\"0\"/><xf numFmtId=\"200\"/><xf numFmtId=\"14\"/>";
    // Row 3 has cells without references, which take consecutive columns 1 to 8. The next row has
    // no r and becomes row 4, with B4 written before A4. Row 1000000, with a styled cell at XFD,
    // holds no value and must not widen the grid.
    m.folhas = {
        {"Primeira",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
         "t=\"s\"><v>2</v></c>"
         "<c r=\"D1\" "
         "t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r><rPh><t>X</t></rPh></is></c></row>"
         "<row r=\"3\"><c s=\"1\"><v>43894</v></c><c s=\"2\"><v>43894.5</v></c><c t=\"b\"><v>1</v></c>"
         "<c t=\"b\"><v>0</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c><f>A1</f></c>"
         "<c t=\"str\"><f>A1</f><v>x_x005F_x0041_</v></c><c t=\"d\"><v>2024-03-05T14:30:15</v></c></row>"
         "<row><c r=\"B4\"><v>7</v></c><c r=\"A4\"><v>6</v></c><c r=\"C4\"><f>A1</f><v/></c>"
         "<c r=\"D4\"><f>A1</f><v></v></c></row>"
         "<row r=\"1000000\" s=\"1\" customFormat=\"1\"><c r=\"XFD1000000\" s=\"1\"/></row>"},
    };
    // A chart sheet stands first in the workbook; the spreadsheet does not count it.
    Partes partes = m.Gera();
    // The chart sheet is spliced in before the real sheet, both in the sheet list and in the
    // relationships; 8 and 16 are the lengths of "<sheets>" and "</Relationships>". No chartsheet
    // part is added, so the reader must leave it out without opening its part.
    for (auto& [nome, texto] : partes) {
        if (nome == "xl/workbook.xml")
            texto.replace(texto.find("<sheets>"), 8,
                          "<sheets><sheet name=\"Grafico\" sheetId=\"9\" r:id=\"rIdG\"/>");
        if (nome == "xl/_rels/workbook.xml.rels")
            texto.replace(
                texto.find("</Relationships>"), 16,
                "<Relationship Id=\"rIdG\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/></Relationships>");
    }
    Pasta p;
    GravaPacote(p.Caminho(), partes);
    LeitorXlsx pasta(p.Caminho());
    ASSERT_EQ(pasta.QuantidadeFolhas(), 1);
    EXPECT_EQ(pasta.NomeFolha(1), "Primeira");
    EXPECT_TRUE(pasta.Sistema1904());
    const GradePlanilha g = pasta.LeFolha(1);
    // Bounds come only from cells with values: row 4 and column 8 (H3), ignoring the formatted
    // XFD1000000.
    EXPECT_EQ(g.UltimaLinha(), 4);
    EXPECT_EQ(g.UltimaColuna(), 8);
    const std::map<std::pair<int, int>, std::string> esperado = {
        {{1, 1}, "A & B\rC"},
        {{1, 2}, "rico "},
        {{1, 4}, "inline"},
        {{3, 1}, "05/03/2024"},
        {{3, 2}, "05/03/2024 12:00:00"},
        {{3, 3}, "VERDADEIRO"},
        {{3, 4}, "FALSO"},
        {{3, 5}, "<erro>"},
        {{3, 7}, "x_x0041_"},
        {{3, 8}, "05/03/2024 14:30:15"},
        {{4, 1}, "6"},
        {{4, 2}, "7"},
    };
    EXPECT_EQ(Celulas(g), esperado);
    // An error cell keeps its cached text, while Celulas shows it as <erro> through Erro.
    EXPECT_EQ(g.Utf8(3, 5), "#DIV/0!");
    EXPECT_EQ(g.QuantidadeErros(), 1);
    // A formula's value missing or empty: nobody calculated it.
    EXPECT_EQ(g.FormulasSemValor(), (std::vector<std::pair<int, int>>{{3, 6}, {4, 3}, {4, 4}}));
}

// A sheet whose rows down to the grid's end carry only a format costs neither memory nor rows.
TEST(PlanilhaXlsx, LinhasSoFormatadasNaoContam) {
    // Row 1 has two values. Rows 2 to 1048576, the grid's last row, each carry a style and two
    // styled empty cells, A and C. The reserve of 100 MiB avoids repeated reallocation while the
    // text grows to roughly that size.
    std::string linhas = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>";
    linhas.reserve(100u << 20);
    for (int l = 2; l <= 1048576; ++l) {
        const std::string n = std::to_string(l);
        linhas += "<row r=\"" + n + "\" s=\"1\" customFormat=\"1\" ht=\"15\"><c r=\"A" + n +
                  "\" s=\"1\"/><c r=\"C" + n + "\" s=\"1\"/></row>";
    }
    PastaManual m;
    m.folhas.emplace_back("Formatada", std::move(linhas));
    m.estilos = "<xf numFmtId=\"0\"/><xf numFmtId=\"0\" fillId=\"1\"/>";
    Pasta p;
    GravaPacote(p.Caminho(), m.Gera());
    // Releases the large sheet text once it has been zipped.
    m.folhas.clear();
    const GradePlanilha g = LeitorXlsx(p.Caminho()).LeFolha(1);
    EXPECT_EQ(g.UltimaLinha(), 1);
    // Column C is only styled, so the width stays at 2, and the grid's own memory stays under 4096
    // bytes.
    EXPECT_EQ(g.UltimaColuna(), 2);
    EXPECT_LT(g.MemoriaUsada(), 4096u);
}

// Files that are no workbook, or a damaged or forged one: a message that names the file, the part and
// the reason; never a crash.
TEST(PlanilhaXlsx, PacotesRuinsDaoMensagemClara) {
    Pasta p;
    const QString c = p.Caminho("ruim.xlsx");
    PastaManual m;
    m.folhas = {{"Folha", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}};
    m.textos = "<si><t>x</t></si>";
    const Partes boa = m.Gera();
    // troca returns the good package with one part's text replaced, and sem returns it without
    // that part. Both copy boa, so each case starts from the same valid package.
    auto troca = [&](const std::string& parte, const std::string& texto) {
        Partes r = boa;
        for (auto& [nome, t] : r)
            if (nome == parte) t = texto;
        return r;
    };
    auto sem = [&](const std::string& parte) {
        Partes r;
        for (const auto& pt : boa)
            if (pt.first != parte) r.push_back(pt);
        return r;
    };
    const std::string folha = "xl/worksheets/sheet1.xml";
    // One hundred thousand unclosed nested elements, deep enough to reach the reader's nesting
    // check.
    std::string aninhada = "<worksheet>";
    for (int i = 0; i < 100000; ++i)
        aninhada += "<a>";
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* trecho;
    };
    // Each case rewrites the same file c before reading. Only ausente removes it, and the next
    // case writes it again.
    const std::vector<Caso> casos = {
        {"texto", [&] { GravaArquivo(c, "isto não é uma planilha"); }, "não é um pacote zip"},
        // Compound files: a protected workbook holds its package encrypted; an old .xls does not.
        {"protegida por senha",
         [&] {
             // Both compound-file cases share the same first 512 bytes (8 leading bytes plus 504
             // zeros) and differ only in the name written after them; that name decides which
             // message is given.
             GravaArquivo(c, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0') +
                                 QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
         },
         "protegida por senha; abra-a no programa de planilhas, retire a senha e salve-a como .xlsx sem "
         "proteção."},
        {".xls renomeada",
         [&] {
             GravaArquivo(c, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0') +
                                 QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
         },
         "formato antigo do Excel (.xls), apenas com o nome .xlsx; abra-a no programa de planilhas e "
         "salve-a como .xlsx"},
        {"vazio", [&] { GravaArquivo(c, ""); }, "o arquivo está vazio"},
        {"ausente", [&] { QFile::remove(c); }, "o arquivo não existe"},
        {"sem livro", [&] { GravaPacote(c, sem("xl/workbook.xml")); }, "a parte xl/workbook.xml não existe"},
        {"sem folha", [&] { GravaPacote(c, sem(folha)); }, "a parte xl/worksheets/sheet1.xml não existe"},
        {"livro malformado", [&] { GravaPacote(c, troca("xl/workbook.xml", "<workbook><sheets>")); },
         "a parte xl/workbook.xml não é um XML válido"},
        {"marcas trocadas", [&] { GravaPacote(c, troca(folha, "<worksheet><sheetData></row></worksheet>")); },
         "marca de fim não corresponde à de início"},
        {"truncada",
         [&] { GravaPacote(c, troca(folha, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1")); },
         "o documento termina"},
        {"tipo de documento",
         [&] {
             GravaPacote(
                 c, troca(folha, "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>"));
         },
         "declaração de tipo de documento não admitida"},
        {"entidade",
         [&] {
             GravaPacote(
                 c,
                 troca(
                     folha,
                     "<worksheet><sheetData><row><c t=\"str\"><v>&a;</v></c></row></sheetData></worksheet>"));
         },
         "entidade desconhecida"},
        {"referência",
         [&] {
             GravaPacote(
                 c,
                 troca(folha,
                       "<worksheet><sheetData><row><c r=\"1A\"><v>1</v></c></row></sheetData></worksheet>"));
         },
         "referência de célula inválida"},
        {"além da grade",
         [&] {
             GravaPacote(c,
                         troca(folha, "<worksheet><sheetData><row r=\"1048577\"/></sheetData></worksheet>"));
         },
         "número de linha fora da grade"},
        {"aninhamento sem fim", [&] { GravaPacote(c, troca(folha, aninhada)); },
         "elementos aninhados em profundidade excessiva"},
        {"texto inexistente",
         [&] {
             GravaPacote(
                 c,
                 troca(folha,
                       "<worksheet><sheetData><row><c t=\"s\"><v>5</v></c></row></sheetData></worksheet>"));
         },
         "referência a texto compartilhado inexistente"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        k.prepara();
        // Reading sheet 1 opens and parses the package, so the message is captured whichever stage
        // fails.
        const std::string msg = Mensagem([&] { LeitorXlsx(c).LeFolha(1); });
        EXPECT_NE(msg.find(k.trecho), std::string::npos) << msg;
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the fixed prefix naming the file.
        EXPECT_EQ(msg.rfind("Não foi possível ler a pasta de trabalho ruim.xlsx: ", 0), 0u) << msg;
    }

    // Fewer sheets than asked for.
    GravaPacote(c, boa);
    // With the good package restored, asking for sheet 2 reports how many sheets the workbook has.
    EXPECT_NE(Mensagem([&] { LeitorXlsx(c).LeFolha(2); }).find("não tem a planilha 2 (tem 1)"),
              std::string::npos);
}

// A part larger than the cap is refused by its declared size, before a byte is inflated; a part that
// inflates beyond what its entry declares is stopped there; damaged compressed data is reported.
TEST(PlanilhaXlsx, BombaDeZipEParteDanificada) {
    Pasta p;
    const QString c = p.Caminho("bomba.xlsx");
    PastaManual m;
    std::string grande = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // 2 << 20 spaces is 2 MiB, twice the 1 << 20 cap set below, so the declared size alone is
    // enough to refuse the part; with default limits the same file reads.
    grande += std::string(2 << 20, ' ');
    m.folhas = {{"Folha", grande}};
    GravaPacote(c, m.Gera());
    LimitesXlsx limites;
    limites.parteFluxo = 1 << 20;
    const std::string acima = Mensagem([&] { LeitorXlsx(c, limites).LeFolha(1); });
    EXPECT_NE(acima.find("a parte xl/worksheets/sheet1.xml declara "), std::string::npos) << acima;
    EXPECT_NE(acima.find(" bytes descomprimidos, acima do limite de 1048576"), std::string::npos) << acima;
    EXPECT_EQ(LeitorXlsx(c).LeFolha(1).UltimaLinha(), 1);

    // The entry claims 1000 bytes; its data inflate to two megabytes.
    QByteArray bytes = LeArquivo(c);
    const QByteArray nome = "xl/worksheets/sheet1.xml";
    int forjados = 0;
    // Each occurrence of the name is tested as following a ZIP local header (30 fixed bytes) or a
    // central directory header (46 fixed bytes). The uncompressed-size field sits at offset 22 or
    // 24 of those headers, and both are set to 1000, so the declared size and the inflated data
    // disagree.
    for (qsizetype i = bytes.indexOf(nome); i >= 0; i = bytes.indexOf(nome, i + 1)) {
        // The local header keeps the size 8 bytes before the name's length, the central one 18 before.
        const bool central = i >= 46 && bytes.mid(i - 46, 4) == QByteArray("PK\x01\x02", 4);
        const bool local = i >= 30 && bytes.mid(i - 30, 4) == QByteArray("PK\x03\x04", 4);
        if (!central && !local) continue;
        const qsizetype pos = central ? i - 46 + 24 : i - 30 + 22;
        const quint32 declarado = 1000;
        std::memcpy(bytes.data() + pos, &declarado, 4);
        ++forjados;
    }
    // Two headers are expected, one local and one central, since the name appears once in each.
    ASSERT_EQ(forjados, 2);
    GravaArquivo(c, bytes);
    const std::string bomba = Mensagem([&] { LeitorXlsx(c).LeFolha(1); });
    EXPECT_NE(bomba.find("a parte xl/worksheets/sheet1.xml descomprime mais bytes do que os 1000 declarados"),
              std::string::npos)
        << bomba;

    // Bytes of the compressed sheet overwritten.
    GravaPacote(c, m.Gera());
    bytes = LeArquivo(c);
    const qsizetype dados = bytes.indexOf(nome) + nome.size();
    // The first occurrence of the name is the local header's, so bytes 40 to 199 after it lie in
    // the entry's stored data. XOR with 0x5A changes every one of them.
    for (qsizetype i = dados + 40; i < dados + 200; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    GravaArquivo(c, bytes);
    const std::string danificada = Mensagem([&] { LeitorXlsx(c).LeFolha(1); });
    // Only the part's name is checked, since the inflate failure itself can be reported in
    // different words.
    EXPECT_NE(danificada.find("a parte xl/worksheets/sheet1.xml"), std::string::npos) << danificada;

    // Millions of identical cells: a few hundred kilobytes that would take gigabytes as a grid. The
    // same cells in a small part are read.
    std::string celulas;
    // Each row string is 56 bytes, and rows are added until the text reaches 24 MiB (25165824
    // bytes). The declared size therefore starts with 25, and the repetitive text compresses far
    // beyond the 100-fold ratio in the message.
    while (celulas.size() < (24u << 20))
        celulas += "<row><c><v>1</v></c><c><v>1</v></c><c><v>1</v></c></row>";
    m.folhas = {{"Folha", celulas}};
    GravaPacote(c, m.Gera());
    const std::string expansao = Mensagem([&] { LeitorXlsx(c).LeFolha(1); });
    EXPECT_NE(expansao.find("a parte xl/worksheets/sheet1.xml declara 25"), std::string::npos) << expansao;
    EXPECT_NE(expansao.find(": mais de 100 vezes o tamanho comprimido"), std::string::npos) << expansao;
    // Half the text, cut down to a multiple of 56, keeps only whole rows; that part is expected to
    // read, with three columns.
    celulas.resize(celulas.size() / 2 - celulas.size() / 2 % 56);
    m.folhas = {{"Folha", celulas}};
    GravaPacote(c, m.Gera());
    EXPECT_EQ(LeitorXlsx(c).LeFolha(1).UltimaColuna(), 3);
}
