// Values the three source readers must not carry as they come: a huge one is echoed cut in its problem
// line, and one holding a control character XML 1.0 cannot carry is a problem line, never a field.

#include "mes_de_um_recebimento.h"
#include "planilhas_teste.h"

#include "base/periodo.h"
#include "import/leitor_txt.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"
#include "layout/carga_leiautes.h"
#include "util/codificacao.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

using Bancada = BancadaUmRecebimento;

// The one receipt's plate (the text reader: its litres, the field it echoes) as given; what the
// reader listed.
QStringList LeXml(const QString& placa, const QString&) {
    Bancada b(".xml");
    const QString doc = Troca(gerador::GeraMesXml(UmRecebimento()), "<cd_placa>[^<]*</cd_placa>",
                              "<cd_placa>" + placa + "</cd_placa>");
    b.a.Grava("fonte.xml", ParaWindows1252(doc));
    try {
        ImportaTabelasDoXml(b.s(), b.a.Caminho("fonte.xml"));
    } catch (const ErroFonteIlegivel& e) {
        return b.s().slErros << QString::fromUtf8(e.what());
    }
    return b.s().slErros;
}

QStringList LeTxt(const QString& placa, const QString& litros) {
    Bancada b(".txt");
    const QString doc =
        Troca(gerador::GeraMesTxt(UmRecebimento()), "^211\\|(\\d+)\\|([^|]*)\\|[^|]*\\|[^|]*\\|",
              "211|\\1|\\2|" + litros + "|" + placa + "|");
    b.a.Grava("fonte.txt", ParaWindows1252(doc));
    ImportaTabelasDoTxt(b.s(), b.a.Caminho("fonte.txt"));
    return b.s().slErros;
}

QStringList LeXlsx(const QString& placa, const QString&) {
    Bancada b(".xlsx");
    const std::vector<FolhaTeste> folhas =
        FolhasUmRecebimento(QStringLiteral("03/01/2022"), QStringLiteral("108,53"), placa);
    GravaPastaXlsx(b.a.Caminho("fonte.xlsx"), folhas);
    ImportaTabelasDoXLS(b.s(), b.a.Caminho("fonte.xlsx"));
    return b.s().slErros;
}

using Leitura = QStringList (*)(const QString& placa, const QString& litros);

QString Junta(const QStringList& l) {
    return l.join('\n');
}

} // namespace

TEST(LeitoresValores, ValorEnormeEcoadoCortado) {
    const QString enorme(10000, QLatin1Char('X'));
    const QString cortado = QString(200, QLatin1Char('X')) + "...";
    const struct {
        const char* leitor;
        Leitura le;
        QString placa, litros;
    } casos[] = {
        {"xml (placa)", LeXml, enorme, "108,53"},
        {"txt (litros)", LeTxt, "ABC1234", enorme},
        {"xlsx (placa)", LeXlsx, enorme, "108,53"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leitor);
        const QStringList erros = c.le(c.placa, c.litros);
        const QString todos = Junta(erros);
        EXPECT_TRUE(todos.contains(cortado)) << todos.toStdString();
        EXPECT_FALSE(todos.contains(QString(201, QLatin1Char('X'))));
    }
}

// A control character in a plate: named with its line or cell and field, and the value kept out of the
// table. Tab is allowed.
TEST(LeitoresValores, CaractereDeControleEhProblema) {
    const struct {
        const char* leitor;
        Leitura le;
        QString placa;
        const char* linha; // the problem line, after its position
    } casos[] = {
        // The XML scanner refuses the whole file, raw or as a reference.
        {"xml 0x01", LeXml, QString("ABC") + QChar(0x01) + "234", ": caractere de controle não permitido."},
        {"xml &#1;", LeXml, "ABC&#1;234", ": referência de caractere inválida."},
        {"txt ESC", LeTxt, QString("ABC") + QChar(0x1B) + "234",
         " - campo CD_PLACA - caractere de controle 0x1B não permitido"},
        {"txt NUL", LeTxt, QString("ABC") + QChar(0x00) + "234",
         " - campo CD_PLACA - caractere de controle 0x00 não permitido"},
        {"xlsx _x0001_", LeXlsx, "ABC_x0001_234",
         " coluna 4 (CD_PLACA Nr.Placa) - caractere de controle 0x01 não permitido"},
        {"xlsx VT", LeXlsx, "ABC_x000B_234",
         " coluna 4 (CD_PLACA Nr.Placa) - caractere de controle 0x0B não permitido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leitor);
        const QString todos = Junta(c.le(c.placa, "108,53"));
        EXPECT_TRUE(todos.contains(QString::fromUtf8(c.linha))) << todos.toStdString();
    }
    // A tab is not a control character XML forbids.
    EXPECT_FALSE(Junta(LeXlsx("ABC_x0009_234", "")).contains("caractere de controle"));
}
