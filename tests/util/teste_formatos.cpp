/*
 * Tests comma-decimal, dot-grouped number formatting and day/month/year dates, in both directions.
 * Pattern and general float output are compared with tables of expected strings. Each parser's ok
 * flag starts opposite to the expected result, so the test fails if the parser never writes the
 * flag. The fast byte-level readers and writers are then cross-checked against the general QString
 * ones on random inputs. The last tests cover the messages of the Converte exceptions and the
 * Delphi day-number dates.
 */
#include "util/formatos.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

using namespace brenvo;

TEST(Formatos, FormataNumeroPadroes) {
    struct Caso {
        double valor;
        const char* padrao;
        const char* esperado;
    } casos[] = {
        // rounding half away from zero at the 15-digit decimal form
        {0.125, "0.00", "0,13"},
        {1.005, "0.00", "1,01"}, // binary 1.00499999999999989..., 15 digits 1.00500000000000
        {2.675, "0.00", "2,68"},
        {9.995, "0.00", "10,00"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.1 + 0.2, "0.00000000000000000", "0,30000000000000000"},
        {-0.004, "0.00", "0,00"}, // rounded to zero: no sign
        {-1e-20, "#,##0.00", "0,00"},
        // the system's patterns
        {1500, "0.00###", "1500,00"},
        {1.123456789, "0.00###", "1,12346"},
        {7, "0###", "0007"},
        {12345, "0###", "12345"},
        {0, "#,##0", "0"},
        {1234567, "#,##0", "1.234.567"},
        {999.5, "#,##0", "1.000"},
        {-999.5, "#,##0", "-1.000"},
        {1234.56, "#,##0.#", "1.234,6"},
        {1234, "#,##0.#", "1.234"},
        {0.04, "#,##0.#", "0"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {1234567.891, "#,###,##0.00", "1.234.567,89"},
        {0.5, "#,###,##0", "1"},
        {-12345678.9, "#,###,##0", "-12.345.679"},
        {1234.5, "#,###,##0.00#####", "1.234,50"},
        {0.123456789, "#,###,##0.00#####", "0,1234568"},
        {1234.5678, "0.00", "1234,57"},
        {1.23456789, "0.00####", "1,234568"},
        {0.1 + 0.2, "0.00#####", "0,30"},
        {50, "#,##0.00%", "50,00%"}, // "%" is a literal: the value is not scaled
        {12.345, "#,##0.00%", "12,35%"},
        // general rules
        {0.5, "#.##", ",5"},
        {0, "#.##", ""},
        {5, "0,000", "0.005"},
        {1234.5, "R$ #,##0.00", "R$ 1.234,50"},
        {-1, "R$ #,##0.00", "-R$ 1,00"},
        {3, "'n.' 0", "n. 3"},
        {-5, "0.00;(0.00)", "(5,00)"},
        {5, "0.00;(0.00)", "5,00"},
        {0, "0.00;(0.00);\"nada\"", "nada"},
        {-0.001, "0.00;(0.00)", "(0,00)"}, // the negative subpattern is chosen before rounding
        {1234567, "0.00E+00", "1,23E+06"},
        {0.000123, "0.0E-0", "1,2E-4"},
        {1234567, "0.00E-00", "1,23E06"},
        {0, "0.00E+00", "0,00E+00"},
        // outside the patterns
        {1e20, "#,##0.00", "1E20"},
        {1234.5, "", "1234,5"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataNumero(c.valor, QString::fromUtf8(c.padrao)).toStdString(), c.esperado)
            << c.valor << " com " << c.padrao;
}

// Up to 15 significant digits with a comma decimal, trailing zeros dropped. An exponent is used
// from 1e15 upward and below 0.0001: 0.0001 stays fixed but 0.00001 is 1E-5. Negative zero prints
// as 0, and NaN and the infinities print as NAN and signed INF.
TEST(Formatos, FormataFloatGeral) {
    struct Caso {
        double valor;
        const char* esperado;
    } casos[] = {
        {1234.5, "1234,5"},
        {0.1 + 0.2, "0,3"},
        {1e20, "1E20"},
        {-1.5e-7, "-1,5E-7"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {1.0 / 3, "0,333333333333333"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataFloatGeral(c.valor).toStdString(), c.esperado) << c.valor;
}

// Exact halves go to the even neighbour in either sign: 1.5 gives 2, 2.5 gives 2 and -2.5 gives
// -2. Other values go to the nearest integer. A result beyond qint64 saturates at its maximum, as
// 1e300 shows.
TEST(Formatos, ArredondaParaPar) {
    struct Caso {
        double valor;
        qint64 esperado;
    } casos[] = {{0.5, 0},  {1.5, 2},    {2.5, 2},         {-2.5, -2},
                 {-0.5, 0}, {2.4999, 2}, {12345.5, 12346}, {7.51, 8}};
    for (const auto& c : casos)
        EXPECT_EQ(ArredondaParaPar(c.valor), c.esperado) << c.valor;
    EXPECT_EQ(ArredondaParaPar(1e300), std::numeric_limits<qint64>::max());
}

// LeInteiro trims spaces and takes a sign, but refuses dots, inner spaces, trailing letters and
// anything outside the 32-bit int range. It returns 0 when it refuses.
TEST(Formatos, LeituraDeNumeros) {
    struct Inteiro {
        const char* texto;
        bool ok;
        int valor;
    } inteiros[] = {
        {" 12 ", true, 12},
        {"+7", true, 7},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.000", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : inteiros) {
        bool ok = !c.ok;
        EXPECT_EQ(LeInteiro(c.texto, &ok), c.valor) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }

    // LeDecimal takes only a comma decimal, digits optional on either side, and an optional E
    // exponent, with no dots at all. LeDecimalComMilhar also takes dots, but only as groups of
    // three digits before the comma. So "1.500" is 1500, while "1.5" and "1234.567" are refused.
    struct Decimal {
        const char* texto;
        bool estrito, tolerante;
        double valor;
    } decimais[] = {
        {"1234,50", true, true, 1234.5},
        {"-,5", true, true, -0.5},
        {" 5, ", true, true, 5},
        {"1,5E3", true, true, 1500},
        {"0", true, true, 0},
        {"1.234,50", false, true, 1234.5},
        {"1.234.567,89", false, true, 1234567.89},
        {"1.500", false, true, 1500},
        {"1.5", false, false, 0},
        {"12.34,5", false, false, 0},
        {"1234.567", false, false, 0},
        {".123", false, false, 0},
        {"1..234", false, false, 0},
        {"abc", false, false, 0},
        {"", false, false, 0},
        {",", false, false, 0},
        {"1,5E", false, false, 0},
        {"1e400", false, false, 0},
        {"1,2,3", false, false, 0},
        {"R$ 5", false, false, 0},
    };
    for (const auto& c : decimais) {
        bool ok = !c.estrito;
        const double v = LeDecimal(c.texto, &ok);
        EXPECT_EQ(ok, c.estrito) << c.texto;
        // The value is compared only after a successful read, because the table fixes no return
        // value for a refused text.
        if (c.estrito) {
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
        }
        ok = !c.tolerante;
        const double t = LeDecimalComMilhar(c.texto, &ok);
        EXPECT_EQ(ok, c.tolerante) << c.texto;
        if (c.tolerante) {
            EXPECT_DOUBLE_EQ(t, c.valor) << c.texto;
        }
    }
}

// Day and month may have one or two digits, the year needs four, spaces are trimmed and the
// calendar is checked, so 29/02 passes only in a leap year. LeDataHora also takes an optional
// time, with or without seconds, and means midnight when the time is absent.
TEST(Formatos, LeituraDeDatas) {
    struct Caso {
        const char* texto;
        QDate data; // invalid = refused
    } datas[] = {
        {"01/02/2024", QDate(2024, 2, 1)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"31/02/2024", QDate()},
        {"29/02/2023", QDate()},
        {"01/13/2024", QDate()},
        {"00/01/2024", QDate()},
        {"01/02/24", QDate()},
        {"2024-02-01", QDate()},
        {"01/02/2024 10:00", QDate()},
        {"", QDate()},
    };
    for (const auto& c : datas) {
        bool ok = !c.data.isValid();
        EXPECT_EQ(LeData(c.texto, &ok), c.data) << c.texto;
        EXPECT_EQ(ok, c.data.isValid()) << c.texto;
    }

    struct CasoHora {
        const char* texto;
        QDateTime quando;
    } horas[] = {
        {"01/02/2024 13:45:10", QDateTime(QDate(2024, 2, 1), QTime(13, 45, 10))},
        {"01/02/2024 13:45", QDateTime(QDate(2024, 2, 1), QTime(13, 45))},
        {"1/2/2024 7:05:09", QDateTime(QDate(2024, 2, 1), QTime(7, 5, 9))},
        {"01/02/2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"01/02/2024 24:00:00", QDateTime()},
        {"01/02/2024 10:60", QDateTime()},
        {"31/02/2024 10:00", QDateTime()},
        {"01/02/2024 10", QDateTime()},
        {"01/02/2024 10:00:00 x", QDateTime()},
    };
    for (const auto& c : horas) {
        bool ok = !c.quando.isValid();
        EXPECT_EQ(LeDataHora(c.texto, &ok), c.quando) << c.texto;
        EXPECT_EQ(ok, c.quando.isValid()) << c.texto;
    }

    EXPECT_EQ(FormataData(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(FormataDataHora(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "05/03/2024 07:08:09");
    // An invalid date formats as empty text.
    EXPECT_EQ(FormataData(QDate()), "");
}

// The importers' fast readings take only what the general ones take, with the same value; what they
// leave, the general ones still decide.
TEST(Formatos, LeiturasRapidasConcordamComAsGerais) {
    const char* decimais[] = {"1234,5",
                              "-12",
                              "0,001",
                              "007",
                              "1234,",
                              ",5",
                              "-,5",
                              "1.234,5",
                              "1,5E3",
                              " 12",
                              "12 ",
                              "-",
                              "",
                              "1,2,3",
                              "9999999999999,99",
                              "12a",
                              "+12",
                              "-0",
                              "0,10000000000000000000000000000000000000001"};
    for (const char* t : decimais) {
        double rapido = 0;
        bool ok = false;
        const double geral = LeDecimal(QString::fromLatin1(t), &ok);
        // Only the fast reader's acceptances are checked. It may refuse any text and leave it to
        // LeDecimal.
        if (LeDecimalRapido(t, rapido)) {
            EXPECT_TRUE(ok) << t;
            EXPECT_EQ(rapido, geral) << t;
        }
    }
    double v = 0;
    // A thousands dot is left to the general path.
    EXPECT_TRUE(LeDecimalRapido("1234,5", v));
    EXPECT_FALSE(LeDecimalRapido("1.234,5", v));

    // The fixed seed makes the run reproducible. Day and month ranges reach one step past the
    // valid ones, and small years print with leading zeros.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dia(0, 32), mes(0, 13), ano(1, 2400);
    std::vector<std::string> datas = {"29/02/2024", "29/02/2100",  "29/02/2000", "31/04/2023", "1/02/2024",
                                      "01-02-2024", "01/02/2024 ", "0a/02/2024", "01/02/0000"};
    for (int i = 0; i < 3000; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", dia(rng), mes(rng), ano(rng));
        datas.push_back(b);
    }
    for (const std::string& t : datas) {
        QDate rapida;
        bool ok = false;
        const QDate geral = LeData(QString::fromStdString(t), &ok);
        if (LeDataRapida(t, rapida)) {
            EXPECT_EQ(rapida, geral) << t;
        } else if (t.size() == 10 && t[2] == '/' && t[5] == '/') {
            // A refused text that has the exact dd/mm/yyyy digit shape must also be refused by
            // LeData. So a valid date in that shape can never depend on the slow path alone.
            EXPECT_FALSE(ok && t.find_first_not_of("0123456789/") == std::string::npos) << t;
        }
    }
}

// The writers' byte forms must be the general formatting's, value for value.
TEST(Formatos, EscritasRapidasConcordamComAsGerais) {
    // Years from -50 to 12000 and days up to 31 in any month also produce invalid dates. The seeds
    // add an invalid QDateTime, the Delphi zero day and the last millisecond of year 9999.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> dia(1, 31), mes(1, 12), ano(-50, 12000), h(0, 23), m(0, 59);
    std::vector<QDateTime> horas = {QDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                    QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))};
    for (int i = 0; i < 3000; ++i)
        horas.emplace_back(QDate(ano(rng), mes(rng), dia(rng)), QTime(h(rng), m(rng), m(rng), m(rng)));
    for (const QDateTime& d : horas) {
        std::string data, dataHora;
        AnexaData(d.date(), data);
        AnexaDataHora(d, dataHora);
        // ASSERT stops at the first mismatch, so one wrong form does not repeat across thousands
        // of inputs.
        ASSERT_EQ(QString::fromStdString(data), FormataData(d.date())) << d.toString().toStdString();
        ASSERT_EQ(QString::fromStdString(dataHora), FormataDataHora(d)) << d.toString().toStdString();
    }

    std::vector<double> numeros = {0.0,
                                   -0.0,
                                   1e15,
                                   1e16,
                                   -123456789012345.0,
                                   0.0001,
                                   0.00001,
                                   1.5e-7,
                                   std::numeric_limits<double>::infinity(),
                                   std::nan("")};
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> escala(-8, 18), inteiro(-100000000, 100000000);
    for (int i = 0; i < 5000; ++i) {
        // Mantissas in (-1, 1) are scaled from 1e-8 to 1e18. Integers are divided by a power of
        // ten from 1e-5 to 1e5, because % keeps the sign of a negative scale.
        numeros.push_back(u(rng) * std::pow(10.0, escala(rng)));
        numeros.push_back(double(inteiro(rng)) / std::pow(10.0, escala(rng) % 6));
    }
    for (double v : numeros) {
        std::string b;
        AnexaFloatGeral(v, b);
        ASSERT_EQ(QString::fromStdString(b), FormataFloatGeral(v)) << v;
    }
}

TEST(Formatos, ConversaoComExcecaoNomeiaOValor) {
    // Returns the caught message, or "sem erro" when nothing was thrown, so a missing throw fails
    // as a text mismatch. Other exception types propagate.
    auto mensagem = [](auto&& f) -> QString {
        try {
            f();
        } catch (const ErroConversao& e) {
            return e.Mensagem();
        }
        return "sem erro";
    };
    EXPECT_EQ(mensagem([] { ConverteDecimal("abc"); }),
              QString::fromUtf8("'abc' não é um valor de ponto flutuante válido"));
    EXPECT_EQ(mensagem([] { ConverteDecimalComMilhar("1.5"); }),
              QString::fromUtf8("'1.5' não é um valor de ponto flutuante válido"));
    EXPECT_EQ(mensagem([] { ConverteInteiro("x1"); }),
              QString::fromUtf8("'x1' não é um valor inteiro válido"));
    EXPECT_EQ(mensagem([] { ConverteData("31/02/2024"); }),
              QString::fromUtf8("'31/02/2024' não é uma data válida"));
    EXPECT_EQ(mensagem([] { ConverteDataHora("01/02/2024 25:00"); }),
              QString::fromUtf8("'01/02/2024 25:00' não é uma data e hora válida"));
    EXPECT_EQ(ConverteDecimal("2,5"), 2.5);
    EXPECT_EQ(ConverteData("15/03/2024"), QDate(2024, 3, 15));
}

// The integer part counts days from 30/12/1899 and the fraction is the time of day: 15/03/2024
// 18:00 is 45366 plus 0.75.
TEST(Formatos, DatasDelphi) {
    EXPECT_EQ(DataVazia(), QDate(1899, 12, 30));
    struct Caso {
        QDateTime quando;
        double valor;
    } casos[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2},
        {QDateTime(QDate(2024, 3, 15), QTime(0, 0)), 45366},
        {QDateTime(QDate(2024, 3, 15), QTime(18, 0)), 45366.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25}, // time still added as a positive fraction
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(ParaDataDelphi(c.quando), c.valor) << c.valor;
        EXPECT_EQ(DeDataDelphi(c.valor), c.quando) << c.valor;
    }
    EXPECT_DOUBLE_EQ(ParaDataDelphi(QDate(2024, 3, 15)), 45366);
    const QDateTime com_ms(QDate(2023, 7, 1), QTime(23, 59, 59, 999));
    // The round trip keeps milliseconds.
    EXPECT_EQ(DeDataDelphi(ParaDataDelphi(com_ms)), com_ms);
    // A value about a microsecond short of the next day comes back as that next midnight, not as
    // 23:59:59.999.
    EXPECT_EQ(DeDataDelphi(45366.99999999999), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    // NaN gives an invalid QDateTime.
    EXPECT_FALSE(DeDataDelphi(std::nan("")).isValid());
}
