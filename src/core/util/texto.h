#pragma once
// Small text helpers used everywhere: padding and cutting, replacing, escaping, blank tests.
// Positions count from 1 where a function answers a position. The "8-bit" helpers work on the text as
// Windows-1252 cut to its first 255 characters (a character outside the code page becomes "?").

#include <QString>
#include <QStringView>

#include <string_view>

namespace brenvo {

enum class Alinhamento { Esquerda, Direita, Centro };

// The local part of an XML name, whatever its prefix ("ns2:mensagem" -> "mensagem").
inline std::string_view NomeLocalXml(std::string_view nome) {
    const std::size_t p = nome.rfind(':');
    return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

// Trims, cuts to ALength, then fills with blanks by the alignment.
QString Pad(const QString& AValue, int ALength, Alinhamento ASide);
inline QString PadL(const QString& v, int n) {
    return Pad(v, n, Alinhamento::Esquerda);
}
inline QString PadR(const QString& v, int n) {
    return Pad(v, n, Alinhamento::Direita);
}
inline QString PadC(const QString& v, int n) {
    return Pad(v, n, Alinhamento::Centro);
}

// The text as an 8-bit short text: Windows-1252 ("?" outside it), at most 255 characters.
QString Texto8Bits(const QString& s);

QString Copies(QChar ch, int n);
// S followed by copies of P up to N characters, or the first N characters of S.
QString PadLeft(const QString& S, int N, QChar P);
// Copies of P followed by S, N characters in all, or the last N characters of S.
QString PadRight(const QString& S, int N, QChar P);
QString Space(int n);
// StrX appended while the result is shorter than IntX.
QString Replicate(const QString& StrX, int IntX);
QString ReverseStr(const QString& S);
int LastPos(const QString& t, const QString& S);
QString LeftStr(const QString& StrX, int IntX);
QString RightStr(const QString& StrX, int IntX);
QString BuscaTroca(const QString& Text, const QString& Busca, const QString& Troca);
// True for the empty text or one of blanks (character 32 only).
bool Empty(const QString& s);
// Accents off: NFD, combining marks dropped, ASCII kept, any other character "?".
QString TiraAcentos(const QString& Str);
// "&" -> "&amp;", then '"' -> "&quot;" and "'" -> "&apos;"; "<" and ">" untouched.
QString ConverteSimbolosParaXml(const QString& texto);
// Full escaping for a value placed between tags or in quotes: & < > " ' all written as entities.
QString EscapaValorXml(const QString& texto);

// True when the text is not empty and all its characters are the digits 0-9 (bytes: ASCII digits).
bool SoDigitos(QStringView texto);
bool SoDigitos(std::string_view bytes);
// The digits 0-9 of Texto, in order.
QString RetornaSomenteDigitos(const QString& Texto);

// Trim: characters up to the blank (controls included) off both ends.
QString TrimDelphi(const QString& s);

// A value as a problem line shows it: its first 200 characters, then "..." when it is longer, so that
// a huge value repeated in many lines cannot fill the memory.
inline constexpr qsizetype kTamanhoValorEcoado = 200;
QString CortaValorEcoado(QStringView valor);
QString CortaValorEcoado(std::string_view utf8);

// The first character that XML 1.0 cannot carry (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F), or -1.
// Tab, line feed and carriage return are allowed. The bytes version reads single bytes: those
// characters are single bytes in UTF-8 and in Windows-1252 alike.
int ControleProibido(QStringView texto);
int ControleProibido(std::string_view bytes);
// "caractere de controle 0x01 não permitido" for the character ControleProibido answered.
QString TextoControleProibido(int caractere);

} // namespace brenvo
