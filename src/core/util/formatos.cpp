/*
 * Reads and writes numbers and dates in the Brazilian form the program uses: a comma for decimals,
 * "." for thousands, dd/MM/yyyy dates, and day counts from the date DataVazia returns. Pattern
 * formatting splits a pattern into sections and reads the chosen one into a Secao. It turns the
 * value into a 15-digit Decimal, rounds it, and lays the digits into the placeholders in Aplica.
 * Readers come in three layers: Le* report through ok, Converte* throw ErroConversao, and the byte
 * readers try fixed fast shapes before falling back to the general ones. The Anexa* appenders
 * write into a std::string and match FormataFloatGeral and FormataData.
 */
#include "util/formatos.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace brenvo {

namespace {

// These are output marks: the decimal comma and the thousands dot. Patterns use "." and "," the
// other way round (see LeSecao).
const QChar kVirgula = QLatin1Char(',');
const QChar kPonto = QLatin1Char('.');

// A decimal number as digits and exponent: value = 0.d1d2d3... x 10^expoente.
// `digitos` has no trailing zeros; empty means zero.
struct Decimal {
    bool negativo = false;
    std::string digitos;
    int expoente = 0;

    bool Zero() const { return digitos.empty(); }
};

// Trailing zeros add nothing to 0.d1d2...; once all digits are gone, the exponent is reset so that
// every zero has the same form.
void TiraZerosFinais(Decimal& d) {
    while (!d.digitos.empty() && d.digitos.back() == '0')
        d.digitos.pop_back();
    if (d.digitos.empty()) d.expoente = 0;
}

// The value with 15 significant digits, correctly rounded, independent of the C locale.
Decimal Decimal15(double valor) {
    Decimal d;
    d.negativo = std::signbit(valor);
    char buf[64];
    // Precision 14 in scientific form gives one digit before the point and 14 after, that is 15
    // significant digits, written with "." whatever the C locale is.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr); // "d.ddddddddddddddde+XX"
    const auto e = s.find('e');
    d.digitos = s.substr(0, 1) + s.substr(2, e - 2);
    // The text's exponent counts from d.ddd and the struct's from 0.ddd, hence the +1. For
    // example, 1234.5 gives "1.23450000000000e+03", digitos "12345" after trimming, and expoente
    // 4.
    d.expoente = std::atoi(s.c_str() + e + 1) + 1;
    TiraZerosFinais(d);
    if (d.Zero()) d.negativo = false;
    return d;
}

// Keeps the first `manter` digits, rounding the decimal text half away from zero.
void ArredondaDigitos(Decimal& d, int manter) {
    if (manter >= static_cast<int>(d.digitos.size())) return;
    // A negative count means even the first digit lies below the half-unit being kept, so the
    // value rounds to zero.
    if (manter < 0) {
        d.digitos.clear();
        d.expoente = 0;
        return;
    }
    // Only the first dropped digit decides, read from the 15-digit text, so a double printed as
    // 2.675 rounds to 2.68. A carry strips trailing 9s: "1995" (expoente 4) kept to 2 digits
    // becomes "2", which is 2000. "999" kept to 2 becomes "1" with expoente 4, which is 1000.
    const bool sobe = d.digitos[manter] >= '5';
    d.digitos.resize(manter);
    if (sobe) {
        while (!d.digitos.empty() && d.digitos.back() == '9')
            d.digitos.pop_back();
        if (d.digitos.empty()) {
            d.digitos.push_back('1');
            ++d.expoente;
        } else {
            ++d.digitos.back();
        }
    }
    TiraZerosFinais(d);
}

// Rounds to `casas` digits after the decimal point.
void ArredondaCasas(Decimal& d, int casas) {
    // The last digit kept sits expoente + casas places into digitos. For 0.6 with 0 casas, 0
    // digits are kept and it rounds up to "1" (expoente 1), which is 1. For 0.04 with 1 casa, 0
    // digits are also kept, and it becomes zero.
    if (!d.Zero()) ArredondaDigitos(d, d.expoente + casas);
}

QString TextoEspecial(double valor) {
    // NaN is written "NAN" and infinities "INF" or "-INF", both in general and in pattern
    // formatting.
    if (std::isnan(valor)) return QStringLiteral("NAN");
    return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// One subpattern (positive, negative or zero) of a pattern, already read.
struct Secao {
    enum Tipo { Digito, Literal, Expoente };
    struct Peca {
        Tipo tipo;
        QString texto; // literal text; for Expoente the letter "E" or "e"
    };
    std::vector<Peca> pecas;
    int digitos = 0;        // placeholders, exponent digits excluded
    int indiceDecimal = -1; // placeholders before the decimal point
    int primeiroZero = -1;  // placeholder index of the first "0"
    int fimUltimoZero = 0;  // placeholder index just after the last "0"
    bool milhar = false;
    bool cientifico = false;
    bool sinalExpoente = false; // "E+": the sign is written for positive exponents too
    int digitosExpoente = 0;
};

// "0" is a mandatory digit and "#" an optional one. The first "." marks the decimal position, and
// a "," anywhere turns on grouping. Quoted text and other characters are literal, and E+ or E-
// followed by zeros is the exponent. For example, "#,##0.00" gives digitos 6, indiceDecimal 4,
// primeiroZero 3, fimUltimoZero 6 and milhar.
Secao LeSecao(QStringView s) {
    Secao sec;
    auto literal = [&sec](const QString& t) {
        if (!sec.pecas.empty() && sec.pecas.back().tipo == Secao::Literal)
            sec.pecas.back().texto += t;
        else
            sec.pecas.push_back({Secao::Literal, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '0':
            if (sec.primeiroZero < 0) sec.primeiroZero = sec.digitos;
            ++sec.digitos;
            sec.fimUltimoZero = sec.digitos;
            sec.pecas.push_back({Secao::Digito, {}});
            break;
        case '#':
            ++sec.digitos;
            sec.pecas.push_back({Secao::Digito, {}});
            break;
        case '.':
            if (sec.indiceDecimal < 0) sec.indiceDecimal = sec.digitos;
            break;
        case ',':
            sec.milhar = true;
            break;
        case '"':
        case '\'': {
            // An unclosed quote runs to the end of the subpattern; i jumps to the closing quote so
            // the loop goes on after it.
            const qsizetype fim = s.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? s.size() : fim;
            literal(s.mid(i + 1, ate - i - 1).toString());
            i = ate;
            break;
        }
        case 'E':
        case 'e':
            if (!sec.cientifico && i + 1 < s.size() &&
                (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
                sec.cientifico = true;
                sec.sinalExpoente = s[i + 1] == QLatin1Char('+');
                sec.pecas.push_back({Secao::Expoente, QString(c)});
                i += 2;
                while (i < s.size() && s[i] == QLatin1Char('0')) {
                    // Up to four exponent zeros set the minimum width; further zeros are consumed
                    // without widening it.
                    if (sec.digitosExpoente < 4) ++sec.digitosExpoente;
                    ++i;
                }
                // Steps back so the loop's ++i lands on the first character after the zeros.
                --i;
            } else {
                literal(QString(c));
            }
            break;
        default:
            literal(QString(c));
        }
    }
    // Without a ".", every placeholder is an integer place.
    if (sec.indiceDecimal < 0) sec.indiceDecimal = sec.digitos;
    return sec;
}

// Splits at ";" outside quotes.
QList<QStringView> Secoes(QStringView padrao) {
    // A ";" inside single or double quotes belongs to a literal. The result always has at least
    // one element: "0;" gives "0" and an empty section.
    QList<QStringView> r;
    qsizetype inicio = 0;
    QChar aspa;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspa = c;
        } else if (c == QLatin1Char(';')) {
            r.append(padrao.mid(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    r.append(padrao.mid(inicio));
    return r;
}

// Writes the digits into the subpattern's places. `inteiros` are the digits before the decimal point
// (already padded to the mandatory ones), `fracao` those after it.
QString Aplica(const Secao& sec, const std::string& inteiros, const std::string& fracao, int expoente) {
    QString r;
    const int nInt = static_cast<int>(inteiros.size());
    const int lugares = sec.indiceDecimal;
    // A dot follows each place that is a multiple of three above the units, so place 4 of 1234
    // writes "1.".
    auto poeInteiro = [&](int lugar) { // lugar 1 = units
        r += QLatin1Char(inteiros[nInt - lugar]);
        if (sec.milhar && lugar > 1 && (lugar - 1) % 3 == 0) r += kPonto;
    };
    int k = 0;
    for (const auto& p : sec.pecas) {
        if (p.tipo == Secao::Literal) {
            r += p.texto;
            continue;
        }
        if (p.tipo == Secao::Expoente) {
            r += p.texto;
            if (expoente < 0)
                r += QLatin1Char('-');
            else if (sec.sinalExpoente)
                r += QLatin1Char('+');
            // The exponent digits are padded to the width read from the pattern, with the sign
            // before the padding: -3 with width 2 gives "-03".
            r += QString::number(std::abs(expoente)).rightJustified(sec.digitosExpoente, QLatin1Char('0'));
            continue;
        }
        // For example, "#,##0.00" with 1234567.891 gets inteiros "1234567" and fracao "89". Places
        // 7 down to 5 exceed the 4 integer places, so they all go out before the first
        // placeholder's own digit, giving "1.234.567,89".
        if (k == 0) {
            // Digits beyond the pattern's integer places all go at the first placeholder.
            for (int lugar = nInt; lugar > lugares; --lugar)
                poeInteiro(lugar);
        }
        // Placeholders before the decimal index take integer places from the highest down; one
        // with no digit left, such as an optional "#" above the number, writes nothing.
        if (k < lugares) {
            const int lugar = lugares - k;
            if (lugar <= nInt) poeInteiro(lugar);
        } else {
            const int j = k - lugares;
            // Fraction placeholders past the digits kept write nothing, and the comma comes only
            // with the first fraction digit, so a value without a fraction shows no comma.
            if (j < static_cast<int>(fracao.size())) {
                if (j == 0) r += kVirgula;
                r += QLatin1Char(fracao[j]);
            }
        }
        ++k;
    }
    return r;
}

// `zero` tells whether the value became zero once rounded as the subpattern shows it.
QString FormataSecao(const Secao& sec, Decimal d, bool& zero) {
    // For "#,##0.00", casas is 2, obrigatoriosInt (zeros from the first "0" to the point) is 1,
    // and obrigatoriasFrac (up to the last "0") is 2.
    const int casas = sec.digitos - sec.indiceDecimal;
    const int obrigatoriosInt = sec.primeiroZero < 0 ? 0 : std::max(0, sec.indiceDecimal - sec.primeiroZero);
    const int obrigatoriasFrac = std::max(0, sec.fimUltimoZero - sec.indiceDecimal);
    std::string inteiros, fracao;
    int expoente = 0;
    if (sec.cientifico) {
        // Keeps as many significant digits as there are placeholders (1 to 15) and shifts the
        // exponent so that indiceDecimal digits stand before the point. For example, 1234.5 with
        // "0.00E+00" keeps "123" with exponent 4 - 1 = 3 and gives "1,23E+03".
        ArredondaDigitos(d, std::clamp(sec.digitos, 1, 15));
        if (!d.Zero()) expoente = d.expoente - sec.indiceDecimal;
        std::string m = d.digitos;
        if (static_cast<int>(m.size()) < sec.indiceDecimal) m.append(sec.indiceDecimal - m.size(), '0');
        inteiros = m.substr(0, sec.indiceDecimal);
        fracao = m.substr(sec.indiceDecimal);
        // A zero has no integer digits; the padding below supplies the mandatory ones.
        if (d.Zero()) inteiros.clear();
    } else {
        ArredondaCasas(d, casas);
        if (d.expoente > 0) {
            std::string m = d.digitos;
            if (static_cast<int>(m.size()) < d.expoente) m.append(d.expoente - m.size(), '0');
            inteiros = m.substr(0, d.expoente);
            fracao = m.substr(d.expoente);
        } else if (!d.Zero()) {
            // A value below 1 (expoente ≤ 0) has only fraction digits, preceded by -expoente
            // zeros: 0.05 is "5" with expoente -1, giving fracao "05".
            fracao = std::string(-d.expoente, '0') + d.digitos;
        }
    }
    // zero is taken after rounding, so FormataNumero can drop the minus of, say, -0.004 shown as
    // "0,00".
    zero = d.Zero();
    // Trailing fraction zeros stay only where the pattern demands them: 1234.5 under "0.00" pads
    // "5" back to "50", while under "0.##" it stays "1234,5".
    while (!fracao.empty() && fracao.back() == '0')
        fracao.pop_back();
    if (static_cast<int>(fracao.size()) < obrigatoriasFrac)
        fracao.append(obrigatoriasFrac - fracao.size(), '0');
    if (static_cast<int>(inteiros.size()) < obrigatoriosInt)
        inteiros.insert(0, obrigatoriosInt - inteiros.size(), '0');
    return Aplica(sec, inteiros, fracao, expoente);
}

QStringView SemBrancos(QStringView s) {
    qsizetype ini = 0, fim = s.size();
    // Every code unit up to 32 counts as blank, so control characters are trimmed as well as
    // spaces.
    while (ini < fim && s[ini].unicode() <= 32)
        ++ini;
    while (fim > ini && s[fim - 1].unicode() <= 32)
        --fim;
    return s.mid(ini, fim - ini);
}

bool EhDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What a "." means in a number: nothing (refused), a thousands mark, or the decimal mark.
enum class Ponto { Recusado, Milhar, Decimal };

// Reads [sign] digits [, digits] [E [sign] digits]; with Ponto::Milhar the integer digits may be
// grouped by "." in threes, with Ponto::Decimal a "." may take the comma's place. At least one digit
// is required before the exponent.
bool LeNumero(QStringView s, Ponto ponto, double& valor) {
    const bool milhar = ponto == Ponto::Milhar;
    s = SemBrancos(s);
    // c collects the text that std::from_chars accepts: an optional "-", digits, "." as the
    // decimal mark, and an "e" exponent.
    std::string c;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        // A "+" is dropped because from_chars does not accept one.
        if (s[i] == QLatin1Char('-')) c += '-';
        ++i;
    }
    int algarismos = 0;
    int grupo = 0; // digits since the last "."
    bool agrupado = false;
    for (; i < s.size(); ++i) {
        if (EhDigito(s[i])) {
            c += static_cast<char>(s[i].unicode());
            ++algarismos;
            ++grupo;
        } else if (milhar && s[i] == kPonto) {
            // A group mark needs 1-3 digits before the first one and exactly 3 between marks.
            if (grupo == 0 || grupo > 3 || (agrupado && grupo != 3)) return false;
            agrupado = true;
            grupo = 0;
        } else {
            break;
        }
    }
    // With Ponto::Milhar, "1.234.567,89" reads 1234567.89, while "1.23" and "12.3456" are refused.
    // With Ponto::Decimal, "12.345" reads 12.345. With Ponto::Recusado, a "." stops the digits and
    // the leftover text refuses the whole.
    if (agrupado && grupo != 3) return false;
    if (i < s.size() && (s[i] == kVirgula || (ponto == Ponto::Decimal && s[i] == kPonto))) {
        c += '.';
        for (++i; i < s.size() && EhDigito(s[i]); ++i) {
            c += static_cast<char>(s[i].unicode());
            ++algarismos;
        }
    }
    // A lone sign or comma is refused; ",5" counts one digit and reads 0.5.
    if (algarismos == 0) return false;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            c += static_cast<char>(s[i++].unicode());
        int exp = 0;
        for (; i < s.size() && EhDigito(s[i]); ++i) {
            c += static_cast<char>(s[i].unicode());
            ++exp;
        }
        if (exp == 0) return false;
    }
    // Anything left over, such as an inner space, refuses the text.
    if (i != s.size()) return false;
    // from_chars ignores the C locale, which the application may have set to the user's.
    double v = 0;
    const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
    // Results out of double range come back as an error code or an infinity and are refused, so a
    // huge exponent never yields INF.
    if (r.ec != std::errc() || r.ptr != c.data() + c.size() || !std::isfinite(v)) return false;
    valor = v;
    return true;
}

// Between `minimo` and `maximo` decimal digits into n.
bool LeCampo(QStringView s, int minimo, int maximo, int& n) {
    // The length limits keep n at four digits or fewer, so it cannot overflow; an empty field
    // fails the minimum.
    if (s.size() < minimo || s.size() > maximo) return false;
    n = 0;
    for (QChar c : s) {
        if (!EhDigito(c)) return false;
        n = n * 10 + (c.unicode() - '0');
    }
    return true;
}

bool LeDataInterna(QStringView s, QDate& data) {
    const auto partes = s.split(QLatin1Char('/'));
    // Day and month take one or two digits and the year exactly four. A day past its month's end
    // makes QDate invalid, which isValid reports.
    if (partes.size() != 3) return false;
    int d, m, a;
    if (!LeCampo(partes[0], 1, 2, d) || !LeCampo(partes[1], 1, 2, m) || !LeCampo(partes[2], 4, 4, a))
        return false;
    if (a < 1) return false;
    data = QDate(a, m, d);
    return data.isValid();
}

bool LeHoraInterna(QStringView s, QTime& hora) {
    const auto partes = s.split(QLatin1Char(':'));
    // Accepts HH:mm or HH:mm:ss, one or two digits each; the seconds default to 0.
    if (partes.size() < 2 || partes.size() > 3) return false;
    int h, m, seg = 0;
    if (!LeCampo(partes[0], 1, 2, h) || !LeCampo(partes[1], 1, 2, m)) return false;
    if (partes.size() == 3 && !LeCampo(partes[2], 1, 2, seg)) return false;
    if (h > 23 || m > 59 || seg > 59) return false;
    hora = QTime(h, m, seg);
    return true;
}

// ok is optional in every public reader; with a null pointer the flag is just dropped.
void Marca(bool* ok, bool valor) {
    if (ok) *ok = valor;
}

QString Citado(const QString& texto) {
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// 24 × 60 × 60 × 1000 milliseconds.
constexpr qint64 kMsPorDia = 86400000;

} // namespace

// Writes the 15-digit value without trailing zeros or thousands marks: 1234.5 gives "1234,5" and
// 0.00012 gives "0,00012". Below that (expoente under -3) or from 1e15 up (expoente over 15), it
// uses an exponent: "1,2E-5", "1E15".
QString FormataFloatGeral(double valor) {
    if (!std::isfinite(valor)) return TextoEspecial(valor);
    const Decimal d = Decimal15(valor);
    if (d.Zero()) return QStringLiteral("0");
    QString r;
    if (d.negativo) r += QLatin1Char('-');
    if (d.expoente > 15 || d.expoente < -3) {
        r += QLatin1Char(d.digitos[0]);
        if (d.digitos.size() > 1) r += kVirgula + QString::fromLatin1(d.digitos.substr(1));
        // The exponent printed is for the d1,d2 form, one less than the struct's: 0.000012 is "12"
        // with expoente -4, hence "1,2E-5".
        r += QLatin1Char('E') + QString::number(d.expoente - 1);
    } else if (d.expoente <= 0) {
        r += QStringLiteral("0,") + QString(-d.expoente, QLatin1Char('0')) + QString::fromLatin1(d.digitos);
    } else {
        std::string m = d.digitos;
        // Pads with zeros when a whole number has fewer significant digits than integer places:
        // 1200 is "12" with expoente 4 and is written "1200".
        if (static_cast<int>(m.size()) < d.expoente) m.append(d.expoente - m.size(), '0');
        r += QString::fromLatin1(m.substr(0, d.expoente));
        if (static_cast<int>(m.size()) > d.expoente)
            r += kVirgula + QString::fromLatin1(m.substr(d.expoente));
    }
    return r;
}

QString FormataNumero(double valor, const QString& padrao) {
    if (padrao.isEmpty() || !std::isfinite(valor)) return FormataFloatGeral(valor);
    Decimal d = Decimal15(valor);
    const auto secoes = Secoes(padrao);
    // The negative subpattern (when given and not empty) writes the value without its sign; the zero
    // subpattern serves a value that is zero before rounding.
    int escolhida = 0;
    // For example, -5 with "0;(0)" uses section 1 and gives "(5)", while with "0" alone it gives
    // "-5". A value of 0 with "0;(0);-" gives "-".
    if (d.Zero() && secoes.size() > 2 && !secoes[2].isEmpty())
        escolhida = 2;
    else if (d.negativo && secoes.size() > 1 && !secoes[1].isEmpty())
        escolhida = 1;
    const Secao sec = LeSecao(secoes[escolhida]);
    // Values from 1e18 up (expoente over 18) in a fixed-point section fall back to the general
    // form.
    if (!sec.cientifico && d.expoente > 18) return FormataFloatGeral(valor);
    const bool comSinal = d.negativo && escolhida == 0;
    d.negativo = false;
    bool zero = false;
    const QString corpo = FormataSecao(sec, d, zero);
    // A value rounded to zero shows no minus sign.
    return (comSinal && !zero) ? QLatin1Char('-') + corpo : corpo;
}

// 2.5 gives 2 and 3.5 gives 4; NaN gives 0, and values outside qint64 clamp to its ends. The bound
// 9223372036854775807.0 is 2^63 as a double, so equality clamps too.
qint64 ArredondaParaPar(double valor) {
    if (std::isnan(valor)) return 0;
    const double r = std::nearbyint(valor); // the default rounding mode sends halves to even
    if (r >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

qint64 LeInteiroLongo(const QString& texto, bool* ok) {
    const QStringView s = SemBrancos(texto);
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negativo = s[i++] == QLatin1Char('-');
    // An empty or blank text, or a sign with no digits, fails.
    if (i == s.size()) {
        Marca(ok, false);
        return 0;
    }
    // Counted as a negative number, which reaches one further than a positive one.
    constexpr qint64 minimo = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const int algarismo = s[i].unicode() - '0';
        // The test keeps v * 10 - algarismo at or above the minimum. C++ division truncates toward
        // zero, which for this negative bound is the rounding up the test needs.
        if (!EhDigito(s[i]) || v < (minimo + algarismo) / 10) {
            Marca(ok, false);
            return 0;
        }
        v = v * 10 - algarismo;
    }
    // "-9223372036854775808" is accepted, but the same digits without "-" reach the minimum and
    // cannot be negated.
    if (!negativo && v == minimo) {
        Marca(ok, false);
        return 0;
    }
    Marca(ok, true);
    return negativo ? v : -v;
}

int LeInteiro(const QString& texto, bool* ok) {
    bool certo = false;
    const qint64 v = LeInteiroLongo(texto, &certo);
    // A value outside int reports failure and returns 0 rather than being truncated.
    certo = certo && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    Marca(ok, certo);
    return certo ? static_cast<int>(v) : 0;
}

double LeDecimal(const QString& texto, bool* ok) {
    double v = 0;
    const bool certo = LeNumero(texto, Ponto::Recusado, v);
    Marca(ok, certo);
    return certo ? v : 0.0;
}

double LeDecimalComMilhar(const QString& texto, bool* ok) {
    double v = 0;
    const bool certo = LeNumero(texto, Ponto::Milhar, v);
    Marca(ok, certo);
    return certo ? v : 0.0;
}

double LeDecimalPontoOuVirgula(const QString& texto, bool* ok) {
    double v = 0;
    const bool certo = LeNumero(texto, Ponto::Decimal, v);
    Marca(ok, certo);
    return certo ? v : 0.0;
}

QDate LeData(const QString& texto, bool* ok) {
    QDate d;
    const bool certo = LeDataInterna(SemBrancos(texto), d);
    Marca(ok, certo);
    return certo ? d : QDate();
}

QDateTime LeDataHora(const QString& texto, bool* ok) {
    const QStringView s = SemBrancos(texto);
    // The date runs up to the first space. An absent time means midnight, and whatever follows the
    // space is trimmed again and must be a time.
    qsizetype espaco = 0;
    while (espaco < s.size() && s[espaco] != QLatin1Char(' '))
        ++espaco;
    QDate d;
    QTime h(0, 0);
    bool certo = LeDataInterna(s.left(espaco), d);
    if (certo && espaco < s.size()) certo = LeHoraInterna(SemBrancos(s.mid(espaco)), h);
    Marca(ok, certo);
    return certo ? QDateTime(d, h) : QDateTime();
}

std::optional<qint64> LeInteiroRuntime(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negativo = s[i] == QLatin1Char('-');
        ++i;
    }
    // Only leading spaces are skipped. At most 18 characters are allowed after the sign, since
    // 999999999999999999 still fits qint64, so the loop needs no overflow test; longer text, even
    // with leading zeros, is refused.
    if (i >= s.size() || s.size() - i > 18) return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return negativo ? -v : v;
}

// Each Converte* is its Le* counterpart with failure turned into ErroConversao, carrying the
// quoted text and the raw value.
int ConverteInteiro(const QString& texto) {
    bool ok = false;
    const int v = LeInteiro(texto, &ok);
    if (!ok) throw ErroConversao(Citado(texto) + QStringLiteral(" não é um valor inteiro válido"), texto);
    return v;
}

double ConverteDecimal(const QString& texto) {
    bool ok = false;
    const double v = LeDecimal(texto, &ok);
    if (!ok)
        throw ErroConversao(Citado(texto) + QStringLiteral(" não é um valor de ponto flutuante válido"),
                            texto);
    return v;
}

double ConverteDecimalComMilhar(const QString& texto) {
    bool ok = false;
    const double v = LeDecimalComMilhar(texto, &ok);
    if (!ok)
        throw ErroConversao(Citado(texto) + QStringLiteral(" não é um valor de ponto flutuante válido"),
                            texto);
    return v;
}

QDate ConverteData(const QString& texto) {
    bool ok = false;
    const QDate v = LeData(texto, &ok);
    if (!ok) throw ErroConversao(Citado(texto) + QStringLiteral(" não é uma data válida"), texto);
    return v;
}

QDateTime ConverteDataHora(const QString& texto) {
    bool ok = false;
    const QDateTime v = LeDataHora(texto, &ok);
    if (!ok) throw ErroConversao(Citado(texto) + QStringLiteral(" não é uma data e hora válida"), texto);
    return v;
}

QString FormataData(const QDate& data) {
    // An invalid date or date-time gives an empty text.
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString FormataDataHora(const QDateTime& dataHora) {
    return dataHora.isValid() ? dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QDate DataVazia() {
    return QDate(1899, 12, 30);
}

double ParaDataDelphi(const QDate& data) {
    return data.isValid() ? static_cast<double>(DataVazia().daysTo(data)) : 0.0;
}

double ParaDataDelphi(const QDateTime& dataHora) {
    if (!dataHora.isValid()) return 0.0;
    const double dias = ParaDataDelphi(dataHora.date());
    const double fracao = static_cast<double>(dataHora.time().msecsSinceStartOfDay()) / kMsPorDia;
    // The time fraction moves away from zero together with the days, so -1 day at 06:00 becomes
    // -1.25. DeDataDelphi reads this back from the whole part and the absolute fraction.
    return dias < 0 ? dias - fracao : dias + fracao;
}

QDateTime DeDataDelphi(double valor) {
    // NaN, infinities and values beyond 3,000,000 days give an invalid QDateTime.
    if (!std::isfinite(valor) || std::fabs(valor) > 3.0e6) return QDateTime();
    double dias = std::trunc(valor);
    // For example, a fraction of 0.25 gives 21,600,000 ms, which is 06:00. A fraction like
    // 0.9999999999 rounds to a full day, which is handled next.
    qint64 ms = std::llround(std::fabs(valor - dias) * kMsPorDia);
    if (ms >= kMsPorDia) { // rounding reached the next midnight
        ms -= kMsPorDia;
        dias += valor < 0 ? -1 : 1;
    }
    const QDate data = DataVazia().addDays(static_cast<qint64>(dias));
    return QDateTime(data, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// ---- Fast readings ---------------------------------------------------------------------------------

bool LeDecimalRapido(std::string_view s, double& v) {
    char buf[64];
    std::size_t n = 0, i = 0;
    // Accepts only "-", digits, and one comma with at least one digit after it: no spaces, "+",
    // thousands marks or exponent. The caps of 40 and 60 characters keep buf in bounds; a longer
    // number stops the copy early and is refused by the check that the whole text was used.
    if (i < s.size() && s[i] == '-') buf[n++] = s[i++];
    const std::size_t ini = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 40)
        buf[n++] = s[i++];
    if (i == ini) return false;
    if (i < s.size() && s[i] == ',') {
        buf[n++] = '.';
        const std::size_t dec = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 60)
            buf[n++] = s[i++];
        if (i == dec) return false;
    }
    if (i != s.size()) return false;
    return std::from_chars(buf, buf + n, v).ec == std::errc();
}

bool LeDataRapida(std::string_view s, QDate& d) {
    // Accepts only the exact 10-character dd/MM/yyyy shape; one-digit days and the like fall back
    // to LeData in LeDataBytes.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int dia = (s[0] - '0') * 10 + (s[1] - '0');
    const int mes = (s[3] - '0') * 10 + (s[4] - '0');
    const int ano = (s[6] - '0') * 1000 + (s[7] - '0') * 100 + (s[8] - '0') * 10 + (s[9] - '0');
    if (ano < 1 || mes < 1 || mes > 12 || dia < 1) return false;
    static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
    // February gets a 29th day in leap years: every fourth year, but not every hundredth unless
    // every four-hundredth.
    if (dia > kDias[mes - 1] + (mes == 2 && bissexto)) return false;
    // The Julian day of a Gregorian date, as QDate counts it, without its calendar machinery.
    const int a = (14 - mes) / 12;
    const qint64 y = ano + 4800 - a;
    const int m = mes + 12 * a - 3;
    d = QDate::fromJulianDay(dia + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
    return true;
}

// ---- Bytes -----------------------------------------------------------------------------------------

namespace {

bool DigitoByte(char c) {
    return c >= '0' && c <= '9';
}

void AnexaDoisDigitos(int v, std::string& d) {
    d += static_cast<char>('0' + v / 10);
    d += static_cast<char>('0' + v % 10);
}

// Fewer than 14 digits and commas, at least one digit, at most one comma ("5," is 5, ",5" is 0,5). The
// digits make an exact whole number and the comma a power of ten, so the one division rounds as the
// decimal reading does.
bool LeDigitosEVirgula(std::string_view s, double& v) {
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
    // Under 14 characters there are at most 13 digits, so numero stays below 1e13 and, like the
    // powers used, is exact as a double. For example, "12,34" gives 1234 / 100.
    if (s.size() >= 14) return false;
    qint64 numero = 0;
    int casas = 0, algarismos = 0;
    bool virgula = false;
    for (char c : s) {
        if (DigitoByte(c)) {
            numero = numero * 10 + (c - '0');
            ++algarismos;
            if (virgula) ++casas;
        } else if (c == ',' && !virgula) {
            virgula = true;
        } else {
            return false;
        }
    }
    if (algarismos == 0) return false;
    v = static_cast<double>(numero) / kPotencias[casas];
    return true;
}

} // namespace

bool LeDecimalBytes(std::string_view s, double& v) {
    // Tries the cheapest reader first: bare digits and comma, then a sign and any length, then the
    // full LeDecimal on the UTF-8 decoded text. v is set only on success.
    if (LeDigitosEVirgula(s, v) || LeDecimalRapido(s, v)) return true;
    bool ok = false;
    const double r = LeDecimal(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())), &ok);
    if (ok) v = r;
    return ok;
}

bool LeInteiroBytes(std::string_view s, int& v) {
    // Up to 9 digits always fit an int; longer, signed or padded text goes through LeInteiro.
    if (!s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), DigitoByte)) {
        int n = 0;
        for (char c : s)
            n = n * 10 + (c - '0');
        v = n;
        return true;
    }
    bool ok = false;
    const int r = LeInteiro(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())), &ok);
    if (ok) v = r;
    return ok;
}

bool LeDataBytes(std::string_view s, QDate& d) {
    if (LeDataRapida(s, d)) return true;
    bool ok = false;
    const QDate r = LeData(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())), &ok);
    if (ok) d = r;
    return ok;
}

void AnexaFloatGeral(double v, std::string& destino) {
    // A whole number below 1e15 has at most 15 digits, which FormataFloatGeral would also write as
    // plain digits, so to_chars of the integer gives the same text. Both 0 and -0.0 give "0".
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::trunc(v)) {
        if (v == 0) {
            destino += '0';
            return;
        }
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        destino.append(buf, static_cast<std::size_t>(r.ptr - buf));
        return;
    }
    destino += FormataFloatGeral(v).toStdString();
}

// Rewrites a dot-decimal text into the general form without passing through a double: "-12.500"
// gives "-12,5". It returns false, having appended nothing, when a case would need rounding or an
// exponent, or on leading zeros or a "." with no digits after it.
bool AnexaFloatGeralDeTexto(std::string_view t, std::string& destino) {
    std::size_t i = 0;
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo) ++i;
    const std::size_t iniInt = i;
    while (i < t.size() && DigitoByte(t[i]))
        ++i;
    const std::string_view inteira = t.substr(iniInt, i - iniInt);
    if (inteira.empty() || (inteira.size() > 1 && inteira[0] == '0') || inteira.size() > 15) return false;
    std::string_view fracao;
    if (i < t.size()) {
        if (t[i] != '.') return false;
        const std::size_t iniFrac = ++i;
        while (i < t.size() && DigitoByte(t[i]))
            ++i;
        if (i != t.size() || i == iniFrac) return false;
        fracao = t.substr(iniFrac);
        while (!fracao.empty() && fracao.back() == '0')
            fracao.remove_suffix(1);
    }
    if (inteira == "0") {
        // "0" and "-0" without a fraction give "0" with no sign, as FormataFloatGeral does.
        if (fracao.empty()) {
            destino += '0';
            return true;
        }
        // Below 0,0001 the number is shown with an exponent.
        std::size_t zeros = 0;
        while (zeros < fracao.size() && fracao[zeros] == '0')
            ++zeros;
        // "0.00012" (three zeros) is written as it is; "0.000012" would need "1,2E-5" and is
        // refused.
        if (zeros > 3 || fracao.size() - zeros > 15) return false;
    } else if (inteira.size() + fracao.size() > 15) {
        return false;
    }
    if (negativo) destino += '-';
    destino.append(inteira);
    if (!fracao.empty()) {
        destino += ',';
        destino.append(fracao);
    }
    return true;
}

void AnexaData(const QDate& data, std::string& destino) {
    if (!data.isValid()) return;
    int ano = 0, mes = 0, dia = 0;
    data.getDate(&ano, &mes, &dia);
    // Years outside 1–9999 do not fit four fixed digits, so FormataData writes those.
    if (ano < 1 || ano > 9999) {
        destino += FormataData(data).toStdString();
        return;
    }
    AnexaDoisDigitos(dia, destino);
    destino += '/';
    AnexaDoisDigitos(mes, destino);
    destino += '/';
    // Writing the year as two pairs always gives four digits, so a three-digit year gets a leading
    // zero.
    AnexaDoisDigitos(ano / 100, destino);
    AnexaDoisDigitos(ano % 100, destino);
}

// Milliseconds are dropped, matching FormataDataHora's HH:mm:ss.
void AnexaHora(const QTime& hora, std::string& destino) {
    AnexaDoisDigitos(hora.hour(), destino);
    destino += ':';
    AnexaDoisDigitos(hora.minute(), destino);
    destino += ':';
    AnexaDoisDigitos(hora.second(), destino);
}

void AnexaDataHora(const QDateTime& dataHora, std::string& destino) {
    // An invalid value appends nothing, as FormataDataHora gives an empty text.
    if (!dataHora.isValid()) return;
    AnexaData(dataHora.date(), destino);
    destino += ' ';
    AnexaHora(dataHora.time(), destino);
}

} // namespace brenvo
