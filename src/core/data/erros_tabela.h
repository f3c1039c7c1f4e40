#pragma once
// Failures of the in-memory tables. Messages are Portuguese and name the table, field and value.

#include "util/erro.h"

#include <QString>

#include <exception>

namespace brenvo {

// The silent refusal: a hook throws it to stop an operation; whoever catches it shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Abort"; }
};

// A misuse of a table or a value it cannot take (unknown field, wrong type, closed table, ...).
class ErroTabela : public Erro {
public:
    using Erro::Erro;
    const QString& Mensagem() const { return texto(); }
};

// A filter text outside the filter language, or one that does not fit the table's fields.
class ErroFiltro : public ErroTabela {
public:
    using ErroTabela::ErroTabela;
};

// A post that failed; the row stays in edit or insert with the user's values.
class ErroPost : public ErroTabela {
public:
    using ErroTabela::ErroTabela;
};

} // namespace brenvo
