#pragma once
// The filter language of the in-memory tables, read by our own small parser and nothing else:
//
//   CAMPO=123            CAMPO=1,5            CAMPO='texto'        CAMPO='d''Ávila'
//   CAMPO LIKE '%x%'     CAMPO LIKE 'x%'      CAMPO LIKE '%x'      C1='a' AND C2=5
//
// A quote inside a quoted text is doubled. Keywords (LIKE, AND) are read without regard to case.
// Anything else (other operators, OR, parentheses, unquoted words) is refused with a message that names
// the field and the value. This unit only reads the text; the table checks the fields and value types:
// a text field takes a quoted text ('' finds the empty ones), a number field a bare number (decimal
// comma or point, no thousands separator), a date field 'dd/mm/yyyy', a date-time field
// 'dd/mm/yyyy hh:mm:ss' (a date alone is midnight). LIKE applies to text fields, with % at either end
// or both. The table's case-insensitive option applies to texts, with = and with LIKE.

#include "data/erros_tabela.h"

#include <QString>

#include <vector>

namespace brenvo {

enum class OperadorFiltro { Igual, Como };

struct CondicaoFiltro {
    QString campo;
    OperadorFiltro operador = OperadorFiltro::Igual;
    bool entreApostrofos = false; // 'texto' (quotes removed, doubled quotes undone) or a bare number
    QString valor;
};

// The conditions of a filter text, joined by AND; an empty or blank text gives none.
// Throws ErroFiltro on anything outside the language above.
std::vector<CondicaoFiltro> AnalisaFiltro(const QString& texto);

// The text between single quotes, a quote inside doubled: O'Neil -> 'O''Neil'.
QString ApostrofaTexto(const QString& texto);

// The start of every filter message: Filtro "<texto>" inválido: ...
QString MensagemFiltroInvalido(const QString& texto, const QString& detalhe);

} // namespace brenvo
