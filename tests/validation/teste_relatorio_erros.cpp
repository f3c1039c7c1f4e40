// The problem lines of a refused import read back into records: the place, field and value each reader's
// line tells, the line kept whole.

#include "ambiente_teste.h"
#include "validation/relatorio_erros.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Holds one expected read: linha is the input text. planilha, produtor and campo are empty when
// the line names none, and the optional numbers and valor are unset when the line has no such
// part.
struct Esperado {
    const char* linha;
    QString planilha;
    std::optional<qint64> numeroLinha, coluna, elemento;
    QString produtor, campo;
    std::optional<QString> valor;
};

} // namespace

TEST(RelatorioErros, LugarCampoEValorDeCadaFormaDeLinha) {
    // For example, "linha 2 coluna 4 (CD_PLACA Nr.Placa(AB12345))" gives row 2, column 4, field
    // CD_PLACA and the value in the inner parentheses. "Elemento Xml 7" and "Sequencial do
    // elemento lido = 5" fill elemento, not linha. "IE_Produtor" lines give the IE as the valor of
    // CD_PRODUTOR_IE, while "Produtor IE" lines fill produtor. "(Data)" with no value leaves valor
    // unset, and a line naming no field leaves everything empty.
    const Esperado casos[] = {
        {"Planilha Recebimentos..............: Erro ao importar linha 2 coluna 4 (CD_PLACA "
         "Nr.Placa(AB12345)) "
         "Placa não informada ou inválida.",
         "Recebimentos",
         2,
         4,
         {},
         "",
         "CD_PLACA",
         "AB12345"},
        {"Planilha Produtores................: Linha        3 - campo CD_PRODUTOR_IE(6784007696766) - "
         "inscrição "
         "inválida.",
         "Produtores",
         3,
         {},
         {},
         "",
         "CD_PRODUTOR_IE",
         "6784007696766"},
        {"Linha 12       Tipo 211 - campo QT_LITROS(1.000) deve conter somente a vírgula",
         "",
         12,
         {},
         {},
         "",
         "QT_LITROS",
         "1.000"},
        {"Linha/Posição Elemento Xml 7 - campo CD_PRODUTOR_IE (12ab) deve conter somente dígitos [0..9].",
         "",
         {},
         {},
         7,
         "",
         "CD_PRODUTOR_IE",
         "12ab"},
        {"Produtor IE 2482056944500 - Numeração de Placa: AB12345 - inválida.",
         "",
         {},
         {},
         {},
         "2482056944500",
         "",
         "AB12345"},
        {"Produtor IE - 2482056944500 - Registro repetido - Sequencial do elemento lido =  5",
         "",
         {},
         {},
         5,
         "2482056944500",
         "",
         {}},
        {"IE_Produtor 0000000000191 - ocorrência de operação de recebimento sem correspondência",
         "",
         {},
         {},
         {},
         "",
         "CD_PRODUTOR_IE",
         "0000000000191"},
        {"\tDT_RECEBIMENTO(Data) data não informada!", "", {}, {}, {}, "", "DT_RECEBIMENTO", {}},
        {"CNPJ do declarante não contido na linha tipo 111", "", {}, {}, {}, "", "", {}},
    };
    // A row of 182 hyphens, an empty line and a row of 230 equals signs come first; they must be
    // skipped so that lidos[i] lines up with casos[i].
    QStringList linhas{QString(182, '-'), QString(), QString(230, '=')};
    for (const Esperado& c : casos)
        linhas << QString::fromUtf8(c.linha);
    const QList<ProblemaImportacao> lidos = ProblemasDasLinhas(linhas);
    ASSERT_EQ(lidos.size(), std::size(casos)); // separators and empty lines are not problems
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Esperado& c = casos[i];
        // QList indexes are signed while std::size gives size_t, hence the cast.
        const ProblemaImportacao& p = lidos[static_cast<qsizetype>(i)];
        SCOPED_TRACE(c.linha);
        // texto keeps the line unchanged, including the leading tab of the DT_RECEBIMENTO line.
        EXPECT_EQ(p.texto, QString::fromUtf8(c.linha));
        EXPECT_EQ(p.planilha, c.planilha);
        EXPECT_EQ(p.linha, c.numeroLinha);
        EXPECT_EQ(p.coluna, c.coluna);
        EXPECT_EQ(p.elemento, c.elemento);
        EXPECT_EQ(p.produtor, c.produtor);
        EXPECT_EQ(p.campo, c.campo);
        EXPECT_EQ(p.valor, c.valor);
    }
}

// The report files are TempoErros.json and TempoErros.csv in the test folder. Only the last part
// of the imported file's path is kept under "arquivo", so the "/fora/" directory disappears.
TEST(RelatorioErros, ArquivosCsvEJsonComALinhaComoNoRelatorio) {
    AmbienteTeste a;
    // "€" exists in the report's code page; a character outside it is written there as "?".
    const QStringList linhas{"Linha 1 - campo NM_PRODUTOR(Zé, \"o\" €) inválido", "Campo X\u0101 inválido"};

    GravaRelatoriosErros(a.s(), "/fora/BRV_H_01_0000000000183_202201.txt", linhas);

    // An unreadable or invalid JSON file gives an empty object here, so the checks below fail
    // instead of crashing.
    const QJsonObject json = QJsonDocument::fromJson(a.Le("TempoErros.json")).object();
    EXPECT_EQ(json["arquivo"], "BRV_H_01_0000000000183_202201.txt");
    const QJsonArray problemas = json["problemas"].toArray();
    ASSERT_EQ(problemas.size(), 2);
    // The value is taken from the parentheses after the field name, with its comma, quotes and
    // euro sign kept.
    EXPECT_EQ(problemas[0].toObject()["valor"], "Zé, \"o\" €");
    // A part the line lacks, here the column, is written as JSON null rather than omitted.
    EXPECT_TRUE(problemas[0].toObject()["coluna"].isNull());
    // The second line matches none of the forms, so only texto carries it, and its character
    // outside the code page is a "?" in the JSON too.
    EXPECT_EQ(problemas[1].toObject()["texto"], "Campo X? inválido");
    // Rows end in CR LF, and fields holding a comma or a quote are quoted with inner quotes
    // doubled, while the plain second text stays bare. Missing parts are empty fields. The file is
    // read back as UTF-8, so é and € must appear as written.
    EXPECT_EQ(QString::fromUtf8(a.Le("TempoErros.csv")),
              "arquivo,planilha,linha,coluna,elemento,produtor,campo,valor,texto\r\n"
              "BRV_H_01_0000000000183_202201.txt,,1,,,,NM_PRODUTOR,\"Zé, \"\"o\"\" €\","
              "\"Linha 1 - campo NM_PRODUTOR(Zé, \"\"o\"\" €) inválido\"\r\n"
              "BRV_H_01_0000000000183_202201.txt,,,,,,,,Campo X? inválido\r\n");
}
