#pragma once
// The layout-driven field checker: the current record of a working table checked against the field
// descriptors of the loaded catalogue (presence, period of dates, numbers, sizes, character classes,
// allowed values and the identifier check the descriptor names).

#include "data/tabela.h"

#include <QString>

namespace brenvo {

class Interacao;
class Sistema;
class Tabela;

// Checks the current record of dataSet: every visible field when nomeCampo is empty (whole record),
// otherwise the field of that name (a hidden field is not checked). Answers the problems one per line
// ("\n" between lines), trimmed, or an empty text. The table's name selects the date window:
// "cdsDados" the reference month, "cdsNotasFiscais" that month and the next; other tables none.
// Also reads CampoChave and CampoIndex of the selected segment. A receipt date that cannot be read
// goes to slErros instead. An unexpected failure ends the walk with "... - Erro ao tentar validar!".
// Must not be called from inside another call (the before-post rules that call it are not re-entered).
QString RetornaValidaCampo(Sistema& s, Tabela& dataSet, const QString& nomeCampo);

// The layout's numbers have no sign and eleven integer digits: a decimal field takes up to
// 99999999999,99 (the media writes at most five decimals, rounding any further ones), an integer field
// up to 99999999999. Every reader refuses a value beyond them with a problem line, so the media never
// carries a sign or an exponent.
enum class LimiteNumero { Dentro, Negativo, Excede };
LimiteNumero ConfereLimiteNumero(TipoCampo tipo, double valor);
// The problem line's ending for a value out of the limits: "valor negativo: o leiaute não admite sinal",
// "valor excede o máximo do leiaute (99999999999,99)" (for an integer field "(99999999999)").
QString TextoLimiteNumero(LimiteNumero limite, TipoCampo tipo);

// Shows msg in a plain message box when it is not empty; answers whether it did.
bool HaMensagemDeErro(Interacao& ui, const QString& msg);

} // namespace brenvo
