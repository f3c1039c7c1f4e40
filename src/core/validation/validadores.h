#pragma once
// Identifier checks (CPF, CNPJ, IE of ZQ, CEP, UF, plate, MASP, NF-e key, e-mail), the character-class
// helpers they are built on, and the display formats of CNPJ and IE. Pure functions: no state, no
// messages. Each check answers false for malformed input; only ChecaCEP, TestaMASP and TestaChaveNFe
// throw ErroConversao, in the cases their comments give, for the field validator to report.
// Positions in comments count from 1.

#include "util/erro_conversao.h"
#include "util/texto.h" // RetornaSomenteDigitos, SoDigitos

#include <QString>

namespace brenvo {

// True when every character of texto is a digit, a blank or one of aceitar; false for the empty text.
bool SomenteDigitos(const QString& texto, const QString& aceitar = QString());
// True when every character of texto is an ASCII letter, "." or one of aceitar; false for the empty text.
bool SomenteLetras(const QString& texto, const QString& aceitar = QString());
// Caixa 1 lower-cases, 2 upper-cases, anything else keeps the case; then only A-Z and 0-9 are kept
// (so with 0 or 1, lower-case letters are dropped).
QString RetornaSomenteDigitosELetras(const QString& Texto, int Caixa);
// Keeps ASCII digits and letters and the decimal comma; everything else goes.
QString TiraMascara(const QString& text);

// CPF check digits over the digits of cpf (punctuation ignored); one digit repeated is refused.
bool TestaCPF(const QString& cpf);
// CNPJ check digits, alphanumeric form: punctuation and lower-case letters are dropped, 14 must remain.
bool TestaCNPJAlfanumerico(const QString& cnpj);
// The name every caller checks a CNPJ by; the same answer as TestaCNPJAlfanumerico.
bool TestaCgc(const QString& xCGC);
// The two check digits of the 13-digit state registration of ZQ.
bool ChecaInscZQ(const QString& Insc);
// "99999-999" whose prefix lies in the range of cEstado. Throws ErroConversao when the first three
// characters of the code (hyphen removed) are not a whole number, an empty code included.
bool ChecaCEP(const QString& cCep, const QString& cEstado);
// True when Dado is a non-empty substring of the fixed list of state codes.
bool ChecaEstado(const QString& Dado);
// Old (AAA9999) or Mercosul (AAA9A99, letter A-J) plate, or the placeholder "0000000".
bool TestaPlaca(const QString& placa);
// Eight characters, the last a check digit. Throws ErroConversao when one of the first seven is not a
// digit.
bool TestaMASP(const QString& masp);
// 44-digit NF-e access key with its check digit; fifteen zeros in a row are refused. Throws
// ErroConversao when a blank stands among the first 43 characters of a key that is otherwise well formed.
bool TestaChaveNFe(const QString& sCodStr);
// A plain shape test of an e-mail address.
bool ValidaEmail(const QString& email);

// "12345678/0001-95" from 14 characters; any other length unchanged.
QString FormataCNPJ(const QString& cnpj);
// "123456789-0123" from 13 characters when estado is "ZQ"; otherwise unchanged.
QString FormataINSC(const QString& insc, const QString& estado);

} // namespace brenvo
