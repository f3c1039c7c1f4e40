#pragma once

#include "sistema/sistema.h"

class QWidget;

namespace brenvo {
class Tabela;
}

namespace brenvo::gui {

// F2 (EmbaralhaTexto): the personal data the window shows masked with "?", by the core's rules: the CPF
// edit boxes (a name containing "CPF"), the grid's table when the focused control is a grid (tabelaGrade;
// null otherwise), then every memo box and every rich-text box of the window, each made writable for
// the moment and given back its read-only flag also when masking fails.
void EmbaralhaTexto(Sistema& s, QWidget* janela, Tabela* tabelaGrade);

} // namespace brenvo::gui
