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
// Upper case as the 8-bit code page has it: character by character, so "ß", which has no capital of its
// own, stays (Unicode would make it "SS", longer), and so does a character whose capital Windows-1252
// lacks ("µ").
QString Maiusculas8Bits(const QString& texto);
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

// The first character that has no place in a declaration's text, or -1: the controls XML 1.0 cannot
// carry (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F), DEL, the C1 controls U+0080-U+009F (the five
// bytes Windows-1252 leaves undefined read as these), and any character Windows-1252 cannot hold: the
// media and every file the program writes are in that code page. A character beyond U+FFFF is answered
// whole. Tab, line feed and carriage return are allowed.
int CaractereIndevido(QStringView texto);
// The same over bytes: UTF-8 (an invalid sequence answers U+FFFD), or Windows-1252.
int CaractereIndevidoUtf8(std::string_view bytes);
int CaractereIndevidoWindows1252(std::string_view bytes);
// The problem line's ending for the character CaractereIndevido answered: "caractere de controle 0x7F
// não permitido" for a control, "caractere U+0141 não representável em Windows-1252" for another (by its
// code: the report is written in that code page).
QString TextoCaractereIndevido(int caractere);

// ---- the escape of the pipe-separated text format ------------------------------------------------
// Inside a value "|" is written "\|", and a "\" that stands before "\" or "|", or ends the value, is
// written "\\"; any other "\" stands for itself. A value without "|" and without such a "\" is written
// as it is, so it reads alike by readers that know no escape.
QString EscapaBarraVertical(QStringView valor);
// Where the value that begins resto ends (bytes of Windows-1252 or UTF-8): the position of the "|" that
// closes it, escaped ones skipped, or resto.size() when none does.
std::size_t FimValorBarraVertical(std::string_view resto);
// A value as written back to itself ("\|" -> "|", "\\" -> "\") into destino. False, destino untouched,
// when it holds no escape.
bool DesfazEscapaBarraVertical(std::string_view escrito, std::string& destino);

} // namespace brenvo
