/*
 * Qt string helpers with Delphi-style behaviour, plus checks for characters a Windows-1252 output
 * cannot carry and the pipe-format escape. The "8-bit" helpers go through Texto8Bits, a round trip
 * through the code page cut to 255 characters, and Limita255 clamps their lengths to 0..255.
 * CaractereIndevido and its byte variants share Controle and Indevido; their answer feeds
 * TextoCaractereIndevido. EscapaBarraVertical writes values that FimValorBarraVertical and
 * DesfazEscapaBarraVertical read back, with all three treating "\\" and "\|" as the only escaped
 * pairs.
 */
#include "util/texto.h"

#include "util/codificacao.h"

#include <algorithm>

namespace brenvo {

// Any code unit up to 32 counts as blank, so controls are trimmed too; an all-blank text leaves
// ini equal to fim and gives the empty string.
QString TrimDelphi(const QString& s) {
    qsizetype ini = 0, fim = s.size();
    while (ini < fim && s[ini].unicode() <= 32)
        ++ini;
    while (fim > ini && s[fim - 1].unicode() <= 32)
        --fim;
    return s.mid(ini, fim - ini);
}

// A negative length gives the empty string.
QString Pad(const QString& AValue, int ALength, Alinhamento ASide) {
    QString r = TrimDelphi(AValue);
    if (ALength < 0) ALength = 0;
    if (r.size() > ALength) r.truncate(ALength);
    while (r.size() < ALength) {
        switch (ASide) {
        case Alinhamento::Esquerda:
            r.append(QLatin1Char(' '));
            break;
        case Alinhamento::Direita:
            r.prepend(QLatin1Char(' '));
            break;
        case Alinhamento::Centro:
            // Centre pads by alternating sides, so any odd blank goes to the right: "ab" padded to
            // 5 becomes "ab ", then " ab ", then " ab  ".
            if (r.size() % 2 == 0)
                r.append(QLatin1Char(' '));
            else
                r.prepend(QLatin1Char(' '));
            break;
        }
    }
    return r;
}

QString Texto8Bits(const QString& s) {
    // The cut comes before the encoding, so the result holds at most 255 characters, each one the
    // code page can hold.
    return DeWindows1252(ParaWindows1252(QStringView(s).left(255)));
}

static int Limita255(int n) {
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

// A fill character of an 8-bit text: "?" when the code page lacks it.
static QChar Caractere8Bits(QChar ch) {
    // ASCII is always kept; otherwise CaractereWindows1252 must return non-zero for the code page
    // to hold it.
    return (ch.unicode() < 0x80 || CaractereWindows1252(ch.unicode()) != 0) ? ch : QLatin1Char('?');
}

QString Maiusculas8Bits(const QString& texto) {
    QString r = texto;
    for (QChar& c : r) {
        const QChar m = c.toUpper();
        // QChar::toUpper maps one code unit to one, so the text never grows. A capital is taken
        // only when it is ASCII or the code page holds it.
        if (m != c && (m.unicode() < 0x80 || CaractereWindows1252(m.unicode()) != 0)) c = m;
    }
    return r;
}

QString Copies(QChar ch, int n) {
    return QString(Limita255(n), Caractere8Bits(ch));
}

// The result is always exactly N characters: fill goes to the right, while a longer text is cut
// from its end.
QString PadLeft(const QString& S, int N, QChar P) {
    N = Limita255(N);
    if (N == 0) return QString();
    const QString s = Texto8Bits(S);
    if (s.size() < N) return s + QString(N - s.size(), Caractere8Bits(P));
    return s.left(N);
}

// Fill goes to the left, and a longer text keeps its last N characters.
QString PadRight(const QString& S, int N, QChar P) {
    N = Limita255(N);
    if (N == 0) return QString();
    const QString s = Texto8Bits(S);
    if (s.size() < N) return QString(N - s.size(), Caractere8Bits(P)) + s;
    return s.right(N);
}

QString Space(int n) {
    return QString(Limita255(n), QLatin1Char(' '));
}

QString Replicate(const QString& StrX, int IntX) {
    // An empty StrX would never grow r, so it returns at once.
    if (StrX.isEmpty()) return QString();
    QString r;
    // Whole copies are appended, so the result may overshoot: "abc" with 5 gives "abcabc". An IntX
    // of 0 or less gives the empty string.
    while (r.size() < IntX)
        r += StrX;
    return r;
}

QString ReverseStr(const QString& S) {
    // Goes through Texto8Bits, so the text is reversed after the cut to 255 characters.
    QString s = Texto8Bits(S);
    std::reverse(s.begin(), s.end());
    return s;
}

// Searching the reversed text finds the last occurrence first. It answers 0 when t is empty or
// absent; for example, t = "ab" in "abcab" gives p = 0 and 5 - 1 = 4.
int LastPos(const QString& t, const QString& S) {
    const QString rt = ReverseStr(t);
    const QString rs = ReverseStr(S);
    if (rt.isEmpty()) return 0;
    const qsizetype p = rs.indexOf(rt);
    if (p < 0) return 0;
    return static_cast<int>(rs.size() - (p + 1));
}

// Unlike RightStr, the text is not passed through the code page, only cut.
QString LeftStr(const QString& StrX, int IntX) {
    return StrX.left(Limita255(IntX));
}

QString RightStr(const QString& StrX, int IntX) {
    return Texto8Bits(StrX).right(Limita255(IntX));
}

QString BuscaTroca(const QString& Text, const QString& Busca, const QString& Troca) {
    // An empty Busca would match at every position, so the text is returned as it is.
    if (Busca.isEmpty()) return Text;
    QString r = Text;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QStringView(r).mid(i).startsWith(Busca)) r.replace(i, Busca.size(), Troca);
    }
    return r;
}

// True for the empty string; tabs and other controls make it false.
bool Empty(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

QString TiraAcentos(const QString& Str) {
    // Character by character, so that one character without an ASCII form gives one "?" even when it
    // decomposes into several (a Hangul syllable, for instance).
    QString r;
    r.reserve(Str.size());
    for (qsizetype i = 0; i < Str.size(); ++i) {
        const QChar c = Str[i];
        if (c.unicode() < 0x80) {
            r.append(c);
            continue;
        }
        qsizetype n = 1;
        // A surrogate pair is normalized as one character, so a character beyond U+FFFF gives a
        // single "?".
        if (c.isHighSurrogate() && i + 1 < Str.size() && Str[i + 1].isLowSurrogate()) n = 2;
        const QString d = Str.mid(i, n).normalized(QString::NormalizationForm_D);
        // Skips the low surrogate already consumed.
        i += n - 1;
        QString base;
        bool ascii = true;
        for (QChar x : d) {
            const auto cat = x.category();
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
                cat == QChar::Mark_Enclosing)
                continue;
            if (x.unicode() >= 0x80) ascii = false;
            base.append(x);
        }
        if (!ascii)
            r.append(QLatin1Char('?'));
        else
            r.append(base); // empty for a combining mark on its own
    }
    return r;
}

QString ConverteSimbolosParaXml(const QString& texto) {
    QString r = texto;
    // "&" goes first; otherwise the "&" of the entities added next would be escaped again.
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    r.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return r;
}

QString EscapaValorXml(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    // A single pass over the input, so no entity written here is escaped a second time.
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '&':
            r += QStringLiteral("&amp;");
            break;
        case '<':
            r += QStringLiteral("&lt;");
            break;
        case '>':
            r += QStringLiteral("&gt;");
            break;
        case '"':
            r += QStringLiteral("&quot;");
            break;
        case '\'':
            r += QStringLiteral("&apos;");
            break;
        default:
            r += c;
        }
    }
    return r;
}

bool SoDigitos(QStringView texto) {
    // An empty text is not "only digits".
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool SoDigitos(std::string_view bytes) {
    if (bytes.empty()) return false;
    for (char c : bytes)
        if (c < '0' || c > '9') return false;
    return true;
}

QString RetornaSomenteDigitos(const QString& Texto) {
    QString r;
    for (QChar c : Texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

QString CortaValorEcoado(QStringView valor) {
    // For example, 201 characters give the first 200 followed by "...".
    if (valor.size() <= kTamanhoValorEcoado) return valor.toString();
    return valor.left(kTamanhoValorEcoado).toString() + QStringLiteral("...");
}

QString CortaValorEcoado(std::string_view utf8) {
    // Only a little more than the cut is converted; a multi-byte character split at the end of the
    // piece is dropped with what follows it.
    const std::size_t limite = static_cast<std::size_t>(kTamanhoValorEcoado) * 4 + 4;
    const std::string_view pedaco = utf8.substr(0, limite);
    QString t = QString::fromUtf8(pedaco.data(), static_cast<qsizetype>(pedaco.size()));
    // Returned whole only when the piece is the entire input and it fits the cut.
    if (t.size() <= kTamanhoValorEcoado && pedaco.size() == utf8.size()) return t;
    return t.left(kTamanhoValorEcoado) + QStringLiteral("...");
}

namespace {

// A control that has no place in a text: those XML 1.0 cannot carry, DEL and the C1 controls.
constexpr bool Controle(char32_t c) {
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || (c >= 0x7F && c <= 0x9F);
}

bool Indevido(char32_t c) {
    // Below DEL, only the controls are refused; every other ASCII character is allowed.
    if (c < 0x7F) return Controle(c);
    // Above, a character beyond U+FFFF is refused, and so is one the code page lacks; the
    // short-circuit keeps the char16_t cast from seeing such a value.
    return Controle(c) || c > 0xFFFF || CaractereWindows1252(char16_t(c)) == 0;
}

} // namespace

int CaractereIndevido(QStringView texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        // A valid pair is combined, so the answer is the whole code point rather than its high
        // surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), texto[i + 1].unicode());
        if (Indevido(c)) return int(c);
    }
    return -1;
}

int CaractereIndevidoUtf8(std::string_view bytes) {
    // Decodes one byte at a time; the decoder keeps the partial sequence between calls.
    DecodificadorUtf8 d;
    for (const char b : bytes) {
        const char32_t c = d.Byte(static_cast<unsigned char>(b));
        if (c == DecodificadorUtf8::kIncompleto) continue;
        // Any malformed sequence is answered as U+FFFD rather than as its bytes.
        if (c == DecodificadorUtf8::kInvalido) return 0xFFFD;
        if (Indevido(c)) return int(c);
    }
    // Input ending inside a sequence counts as invalid too.
    return d.NoMeio() ? 0xFFFD : -1;
}

int CaractereIndevidoWindows1252(std::string_view bytes) {
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Every byte but the controls and the five undefined ones is a character of the code page.
        if (Controle(b) && !(b >= 0x80 && DeByteWindows1252(b) != b)) return b;
    }
    return -1;
}

QString TextoCaractereIndevido(int caractere) {
    const char32_t c = char32_t(caractere);
    // Controls are shown as two uppercase hex digits: 7 gives "0x07".
    if (Controle(c))
        return QStringLiteral("caractere de controle 0x") +
               QString::number(caractere, 16).rightJustified(2, QLatin1Char('0')).toUpper() +
               QStringLiteral(" não permitido");
    // By its code alone: the report that shows it is written in that code page.
    return QStringLiteral("caractere U+") +
           QString::number(caractere, 16).rightJustified(4, QLatin1Char('0')).toUpper() +
           QStringLiteral(" não representável em Windows-1252");
}

QString EscapaBarraVertical(QStringView valor) {
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (c == QLatin1Char('|')) {
            r += QStringLiteral("\\|");
        } else if (c == QLatin1Char('\\')) {
            const bool escapa = i + 1 == valor.size() || valor[i + 1] == QLatin1Char('\\') ||
                                valor[i + 1] == QLatin1Char('|');
            r += escapa ? QStringLiteral("\\\\") : QStringLiteral("\\");
        } else {
            r += c;
        }
    }
    return r;
}

std::size_t FimValorBarraVertical(std::string_view resto) {
    const std::size_t barra = resto.find('|');
    // Nearly every value holds no backslash: its "|" is the first one.
    if (resto.substr(0, barra).find('\\') == std::string_view::npos) return std::min(barra, resto.size());
    for (std::size_t i = 0; i < resto.size(); ++i) {
        if (resto[i] == '|') return i;
        // An escaped pair is stepped over whole, so its "|" does not end the value.
        if (resto[i] == '\\' && i + 1 < resto.size() && (resto[i + 1] == '\\' || resto[i + 1] == '|')) ++i;
    }
    return resto.size();
}

bool DesfazEscapaBarraVertical(std::string_view escrito, std::string& destino) {
    // The common case, with no backslash at all, returns without building a copy.
    if (escrito.find('\\') == std::string_view::npos) return false;
    std::string r;
    r.reserve(escrito.size());
    bool desfez = false;
    for (std::size_t i = 0; i < escrito.size(); ++i) {
        // Only "\\" and "\|" are undone. A backslash before any other character is copied as it
        // is, matching what EscapaBarraVertical writes.
        if (escrito[i] == '\\' && i + 1 < escrito.size() &&
            (escrito[i + 1] == '\\' || escrito[i + 1] == '|')) {
            ++i;
            desfez = true;
        }
        r += escrito[i];
    }
    // Also false when the backslashes were all literal, so destino is only replaced when something
    // changed.
    if (!desfez) return false;
    destino = std::move(r);
    return true;
}

} // namespace brenvo
