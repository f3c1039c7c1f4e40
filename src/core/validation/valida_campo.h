#pragma once
// The layout-driven field checker: the current record of a working table checked against the field
// descriptors of the loaded catalogue (presence, period of dates, numbers, sizes, character classes,
// allowed values and the identifier check the descriptor names).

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

// Shows msg in a plain message box when it is not empty; answers whether it did.
bool HaMensagemDeErro(Interacao& ui, const QString& msg);

} // namespace brenvo
