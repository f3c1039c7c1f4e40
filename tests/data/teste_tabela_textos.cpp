// A number or date field of a table reads a text exactly as util/formatos does: the same texts are
// accepted with the same value and shown back the same way, the same are refused (a blank text makes
// the field null instead).
#include "data/tabela.h"
#include "util/formatos.h"

#include <gtest/gtest.h>

using namespace brenvo;

// Each case is read once with the util/formatos reader for its type, giving the expected
// acceptance, value and display text. The same text is then written into a one-field table, and
// the table must behave the same way.
TEST(TabelaTextos, CamposLeemEFormatamComoFormatos) {
    struct Caso {
        TipoCampo tipo;
        const char* texto;
        // Whether the reader should set ok for this text. The table side is judged against ok, not
        // against this flag.
        bool aceito;
    } casos[] = {
        {TipoCampo::Decimal, "1,5E3", true},
        {TipoCampo::Decimal, "1,5e-2", true},
        {TipoCampo::Decimal, "-0,5", true},
        {TipoCampo::Decimal, " 12", true},
        {TipoCampo::Decimal, "12 ", true},
        {TipoCampo::Decimal, "12,", true},
        {TipoCampo::Decimal, ",5", true},
        {TipoCampo::Decimal, "+3", true},
        {TipoCampo::Decimal, "1.234,5", false},
        {TipoCampo::Decimal, "1.5", false},
        {TipoCampo::Decimal, "1,2,3", false},
        {TipoCampo::Decimal, "1,5E", false},
        {TipoCampo::Decimal, "E3", false},
        {TipoCampo::Decimal, "1e999", false},
        {TipoCampo::Decimal, "abc", false},
        {TipoCampo::Decimal, "", false},
        {TipoCampo::Decimal, "  ", false},
        {TipoCampo::Inteiro, "12", true},
        {TipoCampo::Inteiro, " -7 ", true},
        {TipoCampo::Inteiro, "+7", true},
        {TipoCampo::Inteiro, "-2147483648", true},
        {TipoCampo::Inteiro, "2147483648", false},
        {TipoCampo::Inteiro, "1,5", false},
        {TipoCampo::Inteiro, "1E3", false},
        {TipoCampo::Inteiro, "", false},
        {TipoCampo::Data, "01/01/2022", true},
        {TipoCampo::Data, "1/1/2022", true},
        {TipoCampo::Data, " 29/02/2024 ", true},
        {TipoCampo::Data, "31/02/2022", false},
        {TipoCampo::Data, "29/02/2023", false},
        {TipoCampo::Data, "01/01/22", false},
        {TipoCampo::Data, "2022-01-01", false},
        {TipoCampo::Data, "01/01/2022 10:00", false},
        {TipoCampo::Data, "", false},
        {TipoCampo::DataHora, "01/01/2022 10:30:15", true},
        {TipoCampo::DataHora, "01/01/2022 10:30", true},
        {TipoCampo::DataHora, "01/01/2022", true},
        {TipoCampo::DataHora, "01/01/2022 24:00", false},
        {TipoCampo::DataHora, "01/01/2022 10", false},
        {TipoCampo::DataHora, "31/04/2022 10:00", false},
        {TipoCampo::DataHora, "", false},
    };
    // A fresh table is built for each case, so a value left by an earlier case cannot show up in
    // Nulo or Valor.
    for (const Caso& c : casos) {
        // The trace shows the type as its integer value and the raw text in quotes, so a failing
        // case can be identified.
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(int(c.tipo)).arg(c.texto).toStdString());
        const QString texto = QString::fromUtf8(c.texto);
        // ok starts false, so a reader that leaves it untouched makes the case count as refused.
        bool ok = false;
        QVariant valor;
        QString mostrado;
        switch (c.tipo) {
        case TipoCampo::Decimal: {
            const double v = LeDecimal(texto, &ok);
            valor = v;
            // The display text comes from the parsed double, so "12," and "12" both read as 12 and
            // are expected to show the same text.
            mostrado = FormataFloatGeral(v);
            break;
        }
        case TipoCampo::Inteiro: {
            const int v = LeInteiro(texto, &ok);
            valor = v;
            // e.g. "+7" is expected to show as "7" and " -7 " as "-7".
            mostrado = QString::number(v);
            break;
        }
        case TipoCampo::Data:
            valor = LeData(texto, &ok);
            // For a refused text, valor holds whatever LeData returned; mostrado is only compared
            // when ok is true.
            mostrado = FormataData(valor.toDate());
            break;
        case TipoCampo::DataHora:
            valor = LeDataHora(texto, &ok);
            mostrado = FormataDataHora(valor.toDateTime());
            break;
        case TipoCampo::Texto:
            break;
        }
        EXPECT_EQ(ok, c.aceito);

        Tabela t;
        t.AdicionaCampo("F", c.tipo);
        t.Abre();
        t.Anexa();
        // Accepted text must give the same value and display. A blank text ("" or "  ") is refused
        // by the reader yet only nulls the field.
        if (ok) {
            t.DefineTexto("F", texto);
            EXPECT_EQ(t.Valor("F"), valor);
            EXPECT_EQ(t.Texto("F"), mostrado);
        } else if (texto.trimmed().isEmpty()) {
            t.DefineTexto("F", texto);
            EXPECT_TRUE(t.Nulo("F"));
        } else {
            // Any other refused text must throw ErroTabela and leave the new row's field null.
            EXPECT_THROW(t.DefineTexto("F", texto), ErroTabela);
            EXPECT_TRUE(t.Nulo("F"));
        }
    }
}
