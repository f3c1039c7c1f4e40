#include "media/formatos_midia.h"
#include "util/formatos.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brenvo;

// The writer's direct decimal form must be the display pattern's, value for value.
TEST(FormatosMidia, DecimalIgualAoPadrao) {
    std::vector<double> valores = {0.0,
                                   -0.0,
                                   1500,
                                   7,
                                   0.5,
                                   -1.5,
                                   2.675,
                                   1.005,
                                   0.000005,
                                   0.0000049999,
                                   -0.000004,
                                   99999.999995,
                                   9.999995,
                                   0.125,
                                   17.5125,
                                   84.06,
                                   350.75,
                                   1e-10,
                                   123456789.123456,
                                   1e15,
                                   999999999999999.9,
                                   1e17,
                                   1e19,
                                   -1e19,
                                   4.35,
                                   0.1 + 0.2,
                                   std::numeric_limits<double>::infinity(),
                                   std::nan("")};
    QRandomGenerator g(7);
    for (int i = 0; i < 20000; ++i) {
        const double escala = std::pow(10.0, g.bounded(-7, 12));
        valores.push_back((g.generateDouble() - 0.3) * escala);
        // Litres and money as they come: few decimals.
        valores.push_back(double(g.bounded(0, 10000000)) / std::pow(10.0, g.bounded(0, 7)));
    }
    for (double v : valores) {
        std::string s;
        AnexaDecimalMidia(s, v);
        ASSERT_EQ(QString::fromStdString(s), FormataNumero(v, "0.00###")) << v;
    }
    EXPECT_EQ(FormataValorMidia(TipoCampo::Decimal, 1500.0), "1500,00");
    EXPECT_EQ(FormataValorMidia(TipoCampo::Inteiro, 7), "0007");
    EXPECT_EQ(FormataValorMidia(TipoCampo::Data, QDate(2024, 2, 5)), "05/02/2024");
    EXPECT_EQ(FormataValorMidia(TipoCampo::Data, QVariant()), "30/12/1899");
    EXPECT_EQ(FormataValorMidia(TipoCampo::DataHora, QDateTime(QDate(2024, 2, 5), QTime(7, 8, 9))),
              "05/02/2024 07:08:09");
}
