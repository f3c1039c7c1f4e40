#include "validation/validadores.h"

#include "util/formatos.h"

#include "util/texto.h"

#include <QStringView>

#include <algorithm>
#include <optional>

namespace brenvo {

namespace {

bool EhDigito(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
bool EhMaiuscula(QChar c) {
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}
bool EhMinuscula(QChar c) {
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}
int ValorDigito(QChar c) {
    return c.unicode() - '0';
}

// Every character of texto is in aceitos; false for the empty text.
bool TodosEm(const QString& texto, const QString& aceitos) {
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (!aceitos.contains(c)) return false;
    return true;
}

// TrimDelphi as a view: the checks below run on every imported row and need no copy.
QStringView SemBrancosNasPontas(QStringView s) {
    while (!s.isEmpty() && s.front().unicode() <= 32)
        s = s.mid(1);
    while (!s.isEmpty() && s.back().unicode() <= 32)
        s.chop(1);
    return s;
}

// LeInteiroRuntime, throwing ErroConversao on a text that is no whole number.
qint64 ConverteInteiroRuntime(const QString& s) {
    const auto v = LeInteiroRuntime(s);
    if (!v) throw ErroConversao::Inteiro(s);
    return *v;
}

// Check digit of the modulo-11 rule.
int Modulo11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Sum of the decimal digits of a product (14 counts 1 + 4).
int SomaAlgarismos(int n) {
    int s = 0;
    for (; n > 0; n /= 10)
        s += n % 10;
    return s;
}

// Lower/upper case of the ASCII letters only: accented letters stay as they are.
QString CaixaAscii(const QString& s, bool maiuscula) {
    QString r = s;
    for (QChar& c : r) {
        if (maiuscula && EhMinuscula(c))
            c = QChar(c.unicode() - 32);
        else if (!maiuscula && EhMaiuscula(c))
            c = QChar(c.unicode() + 32);
    }
    return r;
}

struct FaixaCep {
    const char* uf;
    int de;
    int ate;
};

// Three-digit prefixes of the national postal code plan; ZQ, the tax office's own state, has 300-399.
constexpr FaixaCep kFaixasCep[] = {
    {"SP", 10, 199},  {"RJ", 200, 289}, {"ES", 290, 299}, {"ZQ", 300, 399}, {"BA", 400, 489},
    {"SE", 490, 499}, {"PE", 500, 569}, {"AL", 570, 579}, {"PB", 580, 589}, {"RN", 590, 599},
    {"CE", 600, 639}, {"PI", 640, 649}, {"MA", 650, 659}, {"PA", 660, 688}, {"AP", 689, 689},
    {"AM", 690, 692}, {"RR", 693, 693}, {"AM", 694, 698}, {"AC", 699, 699}, {"DF", 700, 727},
    {"GO", 728, 729}, {"DF", 730, 736}, {"GO", 737, 767}, {"RO", 768, 769}, {"TO", 770, 779},
    {"MT", 780, 788}, {"MS", 790, 799}, {"PR", 800, 879}, {"SC", 880, 899}, {"RS", 900, 999},
};

// "BR", the state codes (ZQ, the tax office's own, among them) and the Federal District, then "PN".
// Searched as a substring, as callers expect.
const QString kEstados = QStringLiteral(
    "BR-AC-AL-AM-AP-BA-CE-DF-ES-GO-MA-ZQ-MS-MT-PA-PB-PE-PI-PR-RJ-RN-RO-RR-RS-SC-SE-SP-TO-PN/--");

} // namespace

bool SomenteDigitos(const QString& texto, const QString& aceitar) {
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (!EhDigito(c) && c != QLatin1Char(' ') && !aceitar.contains(c)) return false;
    return true;
}

bool SomenteLetras(const QString& texto, const QString& aceitar) {
    return TodosEm(texto, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.") + aceitar);
}

QString RetornaSomenteDigitosELetras(const QString& Texto, int Caixa) {
    QString t = Texto;
    if (Caixa == 1)
        t = CaixaAscii(t, false);
    else if (Caixa == 2)
        t = CaixaAscii(t, true);
    QString r;
    for (QChar c : t)
        if (EhDigito(c) || EhMaiuscula(c)) r += c;
    return r;
}

QString TiraMascara(const QString& text) {
    // The decimal separator is the Brazilian comma whatever the machine's locale.
    QString r;
    for (QChar c : text)
        if (EhDigito(c) || EhMaiuscula(c) || EhMinuscula(c) || c == QLatin1Char(',')) r += c;
    return r;
}

bool TestaCPF(const QString& cpf) {
    // The digits of the text, whatever else it holds; exactly 11 of them.
    int d[11];
    int n = 0;
    for (QChar c : cpf) {
        if (!EhDigito(c)) continue;
        if (n == 11) return false;
        d[n++] = ValorDigito(c);
    }
    if (n != 11) return false;
    if (std::all_of(d + 1, d + 11, [&](int x) { return x == d[0]; })) return false;
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += d[i] * (10 - i);
    const int dv1 = Modulo11(soma);
    soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += d[i] * (11 - i);
    const int dv2 = Modulo11(soma + dv1 * 2);
    return d[9] == dv1 && d[10] == dv2;
}

bool TestaCNPJAlfanumerico(const QString& cnpj) {
    const QString c = RetornaSomenteDigitosELetras(cnpj, 0).toUpper().trimmed();
    if (c.size() != 14) return false;
    static constexpr int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int soma1 = 0, soma2 = 0;
    for (int i = 0; i < 12; ++i) {
        const int v = c[i].unicode() - '0';
        soma1 += v * pesos1[i];
        soma2 += v * pesos2[i];
    }
    const int dv1 = Modulo11(soma1);
    const int dv2 = Modulo11(soma2 + dv1 * 2);
    return c.right(2) == QString::number(dv1) + QString::number(dv2);
}

bool TestaCgc(const QString& xCGC) {
    return TestaCNPJAlfanumerico(xCGC);
}

bool ChecaInscZQ(const QString& Insc) {
    const QStringView ie = SemBrancosNasPontas(Insc);
    // Thirteen digits, not all zeros (an inner blank fails the conversion to a number).
    if (ie.size() != 13 || !std::all_of(ie.begin(), ie.end(), EhDigito) ||
        std::all_of(ie.begin(), ie.end(), [](QChar c) { return c == QLatin1Char('0'); }))
        return false;

    // The first check digit runs over the first three digits, a "0", and the next eight.
    const auto base = [&](int i) { return i < 3 ? ie[i] : i == 3 ? QChar(u'0') : ie[i - 1]; };
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += SomaAlgarismos(ValorDigito(base(i)) * (i % 2 == 0 ? 1 : 2));
    const int dv1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    if (ValorDigito(ie[11]) != dv1) return false;

    static constexpr int pesos[12] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    soma = 0;
    for (int i = 0; i < 11; ++i)
        soma += ValorDigito(ie[i]) * pesos[i];
    soma += dv1 * pesos[11];
    return ValorDigito(ie[12]) == Modulo11(soma);
}

bool ChecaCEP(const QString& cCep, const QString& cEstado) {
    const QString cep = cCep.mid(0, 5) + cCep.mid(6, 3);
    const qint64 prefixo = ConverteInteiroRuntime(cep.left(3));
    if (TrimDelphi(cep).isEmpty()) return true;
    const auto numero = LeInteiroRuntime(cep);
    if (!numero || *numero <= 1000000) return false;
    if (TrimDelphi(cep.mid(5, 3)).size() < 3) return false;
    for (const FaixaCep& f : kFaixasCep)
        if (cEstado == QLatin1String(f.uf) && prefixo >= f.de && prefixo <= f.ate) return true;
    return false;
}

bool ChecaEstado(const QString& Dado) {
    return !Dado.isEmpty() && kEstados.contains(Dado);
}

bool TestaPlaca(const QString& placa) {
    const QString p = TrimDelphi(placa);
    if (p.size() == 7 && EhMaiuscula(p[0]) && EhMaiuscula(p[1]) && EhMaiuscula(p[2]) && EhDigito(p[3]) &&
        (EhDigito(p[4]) || (p[4].unicode() >= 'A' && p[4].unicode() <= 'J')) && EhDigito(p[5]) &&
        EhDigito(p[6]))
        return true;
    return p == QLatin1String("0000000");
}

bool TestaMASP(const QString& masp) {
    if (masp.size() != 8 || masp.contains(QLatin1Char(' '))) return false;
    static constexpr int fatores[7] = {2, 1, 2, 1, 2, 1, 2};
    int soma = 0;
    for (int i = 0; i < 7; ++i)
        soma += SomaAlgarismos(int(ConverteInteiroRuntime(masp.mid(i, 1))) * fatores[i]);
    int dv = 10 - soma % 10;
    if (dv == 10) dv = 0;
    return masp[7] == QChar(u'0' + dv);
}

bool TestaChaveNFe(const QString& sCodStr) {
    if (!SomenteDigitos(sCodStr) || sCodStr.size() != 44) return false;
    if (sCodStr.contains(QLatin1String("000000000000000"))) return false;
    int soma = 0, peso = 2;
    for (int i = 42; i >= 0; --i) {
        // A blank among the digits fails the conversion, with its conversion message.
        const QChar c = sCodStr[i];
        soma += (EhDigito(c) ? ValorDigito(c) : int(ConverteInteiroRuntime(sCodStr.mid(i, 1)))) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return sCodStr[43] == QChar(u'0' + Modulo11(soma));
}

bool ValidaEmail(const QString& email) {
    if (email.contains(QLatin1Char(' '))) return false;
    const qsizetype ponto = email.indexOf(QLatin1Char('.'));
    if (ponto < 0 || ponto + 1 >= email.size()) return false;
    const qsizetype arroba = email.indexOf(QLatin1Char('@'));
    if (arroba < 1) return false;
    int separadores = 0;
    for (QChar c : QStringView(email).mid(arroba + 1))
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) ++separadores;
    return separadores < 3;
}

QString FormataCNPJ(const QString& cnpj) {
    if (cnpj.size() != 14) return cnpj;
    return cnpj.left(8) + QLatin1Char('/') + cnpj.mid(8, 4) + QLatin1Char('-') + cnpj.mid(12, 2);
}

QString FormataINSC(const QString& insc, const QString& estado) {
    if (estado != QLatin1String("ZQ") || insc.size() != 13) return insc;
    return insc.left(9) + QLatin1Char('-') + insc.mid(9, 4);
}

} // namespace brenvo
