// The three source readers take a receipt's litres and date as util/formatos reads them: the same texts
// accepted, with the same values, and the same texts refused. Where a format has a rule of its own the
// table says which and why.

#include "mes_de_um_recebimento.h"
#include "planilhas_teste.h"

#include "base/periodo.h"
#include "import/leitor_fonte.h"
#include "import/leitor_txt.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"
#include "layout/carga_leiautes.h"
#include "util/codificacao.h"
#include "util/formatos.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Selects the one field a case varies; the other field gets its fixed text below, so each case
// changes exactly one value.
enum class Valor { Litros, Data };

// A receipt's field read from one source: empty when the reader refused the value.
using Lido = std::optional<QVariant>;

// The fixed litres and date texts given to whichever field is not under test.
const char* kLitros = "108,53";
const char* kData = "03/01/2022";

// Test bench for one receipt that reports the single field the reader stored.
struct Bancada : BancadaUmRecebimento {
    using BancadaUmRecebimento::BancadaUmRecebimento;
    // The one receipt's field, when the reading kept it without a problem.
    Lido Resultado(Valor campo, bool lancou) {
        // Returns empty when the reader threw, when it listed a problem, or when it did not yield
        // exactly one record. An error list holding only an empty string still counts as clean.
        const Tabela& r = s().dados->cdsDados;
        const bool limpo = s().slErros.isEmpty() || s().slErros == QStringList({""});
        if (lancou || !limpo || r.QuantidadeRegistros() != 1) return std::nullopt;
        return r.ValorEm(0, campo == Valor::Litros ? QStringLiteral("QT_LITROS")
                                                   : QStringLiteral("DT_RECEBIMENTO"));
    }
};

// True only when f throws ErroValorFonte; any other exception escapes and fails the test.
template <typename F> bool Lanca(F&& f) {
    try {
        f();
    } catch (const ErroValorFonte&) {
        return true;
    }
    return false;
}

// Builds a month XML for one receipt and puts the two texts into its date and litres elements. The
// rest of the generated document stays as it is.
Lido LeXml(Valor campo, const QString& texto) {
    Bancada b(".xml");
    const QString litros = campo == Valor::Litros ? texto : kLitros;
    const QString data = campo == Valor::Data ? texto : kData;
    const QString doc =
        Troca(gerador::GeraMesXml(UmRecebimento()),
              "<dt_recebimento>[^<]*</dt_recebimento><qt_litros>[^<]*</qt_litros>",
              "<dt_recebimento>" + data + "</dt_recebimento><qt_litros>" + litros + "</qt_litros>");
    b.a.Grava("fonte.xml", ParaWindows1252(doc));
    // Only the XML reader is run inside Lanca, so only its ErroValorFonte counts as a refusal; the
    // text and spreadsheet readers are given false.
    const bool lancou = Lanca([&] { ImportaTabelasDoXml(b.s(), b.a.Caminho("fonte.xml")); });
    return b.Resultado(campo, lancou);
}

Lido LeTxt(Valor campo, const QString& texto) {
    Bancada b(".txt");
    const QString litros = campo == Valor::Litros ? texto : kLitros;
    const QString data = campo == Valor::Data ? texto : kData;
    // Keeps the 211 record code and its digit field, then replaces the next two fields with the
    // date and the litres.
    const QString doc = Troca(gerador::GeraMesTxt(UmRecebimento()), "^211\\|(\\d+)\\|[^|]*\\|[^|]*\\|",
                              "211|\\1|" + data + "|" + litros + "|");
    b.a.Grava("fonte.txt", ParaWindows1252(doc));
    ImportaTabelasDoTxt(b.s(), b.a.Caminho("fonte.txt"));
    return b.Resultado(campo, false);
}

Lido LeXlsx(Valor campo, const QString& texto) {
    Bancada b(".xlsx");
    const QString litros = campo == Valor::Litros ? texto : kLitros;
    const QString data = campo == Valor::Data ? texto : kData;
    // The plate stays fixed; only the date and litres cells change.
    const std::vector<FolhaTeste> folhas = FolhasUmRecebimento(data, litros, QStringLiteral("ABC1234"));
    GravaPastaXlsx(b.a.Caminho("fonte.xlsx"), folhas);
    ImportaTabelasDoXLS(b.s(), b.a.Caminho("fonte.xlsx"));
    return b.Resultado(campo, false);
}

// What util/formatos makes of the text.
Lido Formatos(Valor campo, const QString& texto) {
    // The reference result: LeDecimal for litres, LeData for the date. A failed parse becomes
    // empty, which reads as a refusal.
    bool ok = false;
    if (campo == Valor::Litros) {
        const double v = LeDecimal(texto, &ok);
        return ok ? Lido(QVariant(v)) : std::nullopt;
    }
    const QDate d = LeData(texto, &ok);
    return ok ? Lido(QVariant(d)) : std::nullopt;
}

// Compares readings as text. A null QVariant gives "lido " with nothing after it, which is not the
// same as "recusado", so a kept null field and a refusal stay apart.
std::string Descreve(const Lido& l) {
    return l ? "lido " + l->toString().toStdString() : "recusado";
}

// A reader that departs from formatos by its format's rule: what it does instead.
struct Regra {
    Lido lido;
    const char* porque;
};

// Aggregate order is txt, xlsx, xml; any omitted rule means that reader must match util/formatos.
struct Caso {
    Valor campo;
    const char* texto;
    std::optional<Regra> txt, xlsx, xml;
};

} // namespace

TEST(LeitoresFormatos, NumerosEDatasComoFormatos) {
    const Regra txtSoVirgula{std::nullopt, "texto: só algarismos e a vírgula decimal"};
    const Regra xlsxCelulaVazia{QVariant(), "planilha: célula vazia encerra a linha; o campo fica nulo"};
    const Regra semSinal{std::nullopt, "leiaute: número sem sinal"};
    // For "-0,5" the text reader falls under txtSoVirgula and the spreadsheet and XML readers
    // under semSinal, so all three must refuse whatever formatos makes of it. For "" only the
    // spreadsheet keeps a null field.
    const Caso casos[] = {
        {Valor::Litros, "1234,5"},
        {Valor::Litros, "1.234,56"},
        {Valor::Litros, "1,5E3", txtSoVirgula},
        {Valor::Litros, "-0,5", txtSoVirgula, semSinal, semSinal},
        {Valor::Litros, "12,"},
        {Valor::Litros, ",5"},
        {Valor::Litros, "12,3,4"},
        {Valor::Litros, "", std::nullopt, xlsxCelulaVazia},
        {Valor::Data, "01/01/2022"},
        {Valor::Data, "1/1/2022"},
        {Valor::Data, "31/02/2022"},
        {Valor::Data, "01-01-2022"},
        {Valor::Data, "", std::nullopt, xlsxCelulaVazia},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo == Valor::Litros ? "QT_LITROS " : "DT_RECEBIMENTO ") + "\"" +
                     c.texto + "\"");
        // The formatos result is computed once per case and used for every reader that has no rule
        // of its own.
        const Lido esperado = Formatos(c.campo, c.texto);
        EXPECT_EQ(Descreve(LeXml(c.campo, c.texto)), Descreve(c.xml ? c.xml->lido : esperado))
            << "xml" << (c.xml ? std::string(" - ") + c.xml->porque : "");
        EXPECT_EQ(Descreve(LeTxt(c.campo, c.texto)), Descreve(c.txt ? c.txt->lido : esperado))
            << "txt" << (c.txt ? std::string(" - ") + c.txt->porque : "");
        EXPECT_EQ(Descreve(LeXlsx(c.campo, c.texto)), Descreve(c.xlsx ? c.xlsx->lido : esperado))
            << "xlsx" << (c.xlsx ? std::string(" - ") + c.xlsx->porque : "");
    }
}
