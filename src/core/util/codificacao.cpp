/*
 * Converts between text and Windows-1252 bytes through one 32-entry table for 0x80–0x9F, and reads
 * and writes text files with it. Reading picks UTF-8 or UTF-16 only on a byte-order mark and
 * otherwise decodes Windows-1252; writing always produces Windows-1252, with CR LF line ends for
 * texts and lines, and goes through GravaBytesArquivo.
 */
#include "util/codificacao.h"

#include "util/gravacao.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace brenvo {

namespace {

// 0x80-0x9F of Windows-1252; 0 marks the five undefined bytes, which we keep as the C1 control of the
// same value so that reading and writing them back is lossless.
constexpr char16_t kFaixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Bytes outside 0x80–0x9F are the code point of equal value; inside that range, the table entry at
// b - 0x80 is used, or b itself when that entry is 0.
char16_t DeByteWindows1252(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kFaixa80[b - 0x80];
        return c ? c : char16_t(b);
    }
    return char16_t(b);
}

// Other characters are found by a linear search of the 32 entries, where index i gives byte 0x80 +
// i. Since 0 also means "no byte", U+0000 has to be caught before the call, as ParaWindows1252
// does in its ASCII branch.
unsigned char CaractereWindows1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    if (c >= 0x80 && c <= 0x9F) {
        // A C1 control stands for itself only where the code page leaves the byte undefined.
        return kFaixa80[c - 0x80] == 0 ? static_cast<unsigned char>(c) : 0;
    }
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

QByteArray ParaWindows1252(QStringView texto) {
    QByteArray saida;
    // Each UTF-16 unit gives at most one byte, so the text's length is an upper bound; the final
    // resize trims the array to n.
    saida.resize(texto.size());
    char* p = saida.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        unsigned char b;
        if (c < 0x80) {
            b = static_cast<unsigned char>(c);
        } else {
            b = CaractereWindows1252(c);
            if (b == 0 && c != 0) b = '?';
            // A surrogate pair is one character outside the code page: one "?".
            if (QChar::isHighSurrogate(c) && i + 1 < texto.size() &&
                QChar::isLowSurrogate(texto[i + 1].unicode()))
                ++i;
        }
        p[n++] = static_cast<char>(b);
    }
    saida.resize(n);
    return saida;
}

QString DeWindows1252(QByteArrayView bytes) {
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* d = s.data();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(DeByteWindows1252(b[i]));
    return s;
}

QString DecodificaTexto(QByteArrayView bytes) {
    // A UTF-8 file without a mark is read as Windows-1252, so each of its multi-byte sequences
    // becomes several characters.
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF)
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes.sliced(2));
    }
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec.decode(bytes.sliced(2));
    }
    return DeWindows1252(bytes);
}

QString LeArquivoTexto(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                     .arg(caminho, f.errorString())
                                     .toStdString());
    return DecodificaTexto(f.readAll());
}

// A trailing line break adds no empty line: "a\n" gives one line, "\n\n" gives two empty ones, and
// an empty file gives none.
QStringList LeLinhasArquivo(const QString& caminho) {
    const QString texto = LeArquivoTexto(caminho);
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    while (inicio < n) {
        qsizetype fim = texto.indexOf(QLatin1Char('\n'), inicio);
        if (fim < 0) fim = n;
        qsizetype corte = fim;
        if (corte > inicio && texto[corte - 1] == QLatin1Char('\r')) --corte;
        linhas.append(texto.mid(inicio, corte - inicio));
        inicio = fim + 1;
    }
    return linhas;
}

void GravaBytesArquivo(const QString& caminho, const QByteArray& bytes) {
    ArquivoNovo f(caminho);
    f.Escreve(bytes);
    f.Conclui();
}

void GravaLinhasArquivo(const QString& caminho, const QStringList& linhas) {
    QByteArray bytes;
    // One byte per UTF-16 unit plus CR LF per line is never less than ParaWindows1252 produces.
    qsizetype total = 0;
    for (const QString& l : linhas)
        total += l.size() + 2;
    bytes.reserve(total);
    for (const QString& l : linhas) {
        bytes.append(ParaWindows1252(l));
        bytes.append("\r\n", 2);
    }
    GravaBytesArquivo(caminho, bytes);
}

void GravaTextoArquivo(const QString& caminho, const QString& texto) {
    QString t = texto;
    // Line ends go to LF first, so an existing CR LF does not become CR CR LF: "a\r\nb\n" ends up
    // as "a\r\nb\r\n". A lone CR is left as it is.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    GravaBytesArquivo(caminho, ParaWindows1252(t));
}

QByteArray LeBytesArquivo(const QString& caminho, bool* ok) {
    QFile f(caminho);
    const bool aberto = f.open(QIODevice::ReadOnly);
    QByteArray b = aberto ? f.readAll() : QByteArray();
    // The bytes readAll returned are kept even when *ok reports an error.
    if (ok) *ok = aberto && f.error() == QFileDevice::NoError;
    return b;
}

} // namespace brenvo
