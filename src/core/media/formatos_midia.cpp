#include "media/formatos_midia.h"

#include "util/formatos.h"

#include <charconv>
#include <cmath>

namespace brenvo {

namespace {

const QString kPadraoDecimal = QStringLiteral("0.00###");
const QString kPadraoInteiro = QStringLiteral("0###");

// c hundred-thousandths as "0.00###": the integer part, a comma, two to five decimals.
void AnexaCentesimosDeMilesimo(std::string& saida, qint64 c) {
    if (c == 0) {
        saida += "0,00";
        return;
    }
    if (c < 0) saida += '-';
    const quint64 u = c < 0 ? quint64(0) - quint64(c) : quint64(c);
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, u / 100000);
    saida.append(b, std::size_t(r.ptr - b));
    quint64 f = u % 100000;
    char d[6] = {',',
                 char('0' + f / 10000),
                 char('0' + f / 1000 % 10),
                 char('0' + f / 100 % 10),
                 char('0' + f / 10 % 10),
                 char('0' + f % 10)};
    std::size_t n = 6;
    while (n > 3 && d[n - 1] == '0')
        --n;
    saida.append(d, n);
}

} // namespace

void AnexaDataMidia(std::string& saida, const QDate& d) {
    AnexaData(d, saida);
}

QString FormataDataMidia(const QDate& d) {
    std::string s;
    AnexaDataMidia(s, d);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// "0.00###" by the pattern's own rule, written straight: the value's 15-significant-digit decimal form,
// rounded half away from zero to five decimals, at least one integer digit and two decimals, a minus
// sign only when something is left after rounding.
void AnexaDecimalMidia(std::string& saida, double valor) {
    // Most values are a whole number of hundred-thousandths (litres, money): c / 10^5 then has at most
    // 15 significant digits and the value is the double nearest to it, so it is the value's
    // 15-digit form itself and needs no rounding. Written from the integer.
    const double escalado = valor * 1e5;
    if (escalado > -1e15 && escalado < 1e15) {
        const qint64 c = std::llround(escalado);
        if (double(c) / 1e5 == valor) {
            AnexaCentesimosDeMilesimo(saida, c);
            return;
        }
    }
    char buf[40];
    std::to_chars_result r{buf, std::errc::invalid_argument};
    if (std::isfinite(valor))
        r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(valor), std::chars_format::scientific, 14);
    if (r.ec != std::errc()) {
        saida += FormataNumero(valor, kPadraoDecimal).toStdString();
        return;
    }
    *r.ptr = '\0';
    // buf: "d.dddddddddddddde+XX"
    char dig[16];
    int n = 0;
    dig[n++] = buf[0];
    const char* p = buf + 2;
    while (*p != 'e')
        dig[n++] = *p++;
    int expoente = std::atoi(p + 1) + 1; // the value is 0.d1d2... x 10^expoente
    if (expoente > 18) {
        saida += FormataNumero(valor, kPadraoDecimal).toStdString();
        return;
    }
    while (n > 0 && dig[n - 1] == '0')
        --n;
    const int manter = expoente + 5;
    if (manter < n) {
        if (manter < 0) {
            n = 0;
        } else {
            const bool sobe = dig[manter] >= '5';
            n = manter;
            if (sobe) {
                while (n > 0 && dig[n - 1] == '9')
                    --n;
                if (n == 0) {
                    dig[n++] = '1';
                    ++expoente;
                } else {
                    ++dig[n - 1];
                }
            }
            while (n > 0 && dig[n - 1] == '0')
                --n;
        }
    }
    if (n == 0) {
        saida += "0,00";
        return;
    }
    if (std::signbit(valor)) saida += '-';
    if (expoente <= 0)
        saida += '0';
    else
        for (int i = 0; i < expoente; ++i)
            saida += i < n ? dig[i] : '0';
    saida += ',';
    int casas = 0;
    for (int i = expoente; i < n; ++i, ++casas)
        saida += i < 0 ? '0' : dig[i];
    for (; casas < 2; ++casas)
        saida += '0';
}

QString FormataValorMidia(TipoCampo tipo, const QVariant& v) {
    switch (tipo) {
    case TipoCampo::Texto:
        return v.toString();
    case TipoCampo::Inteiro:
        return FormataNumero(double(v.toLongLong()), kPadraoInteiro);
    case TipoCampo::Decimal: {
        std::string s;
        AnexaDecimalMidia(s, v.toDouble());
        return QString::fromLatin1(s.data(), qsizetype(s.size()));
    }
    case TipoCampo::Data:
        return FormataDataMidia(v.isValid() ? v.toDate() : DataVazia());
    case TipoCampo::DataHora:
        return FormataDataHora(v.isValid() ? v.toDateTime() : QDateTime(DataVazia(), QTime(0, 0)));
    }
    return QString();
}

} // namespace brenvo
