#pragma once
// The base of the program's failures: a text for the user, kept as it was given, with the same text
// (UTF-8) as what(). Catching Erro reports any of them; Abort (data/erros_tabela.h), the silent refusal
// of a table hook, is not one of them.

#include <QString>

#include <stdexcept>
#include <string>

namespace brenvo {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}

    // The text for the user.
    const QString& texto() const { return texto_; }

protected:
    // A failure whose what() is shorter than its text (the bare reason, without where it happened).
    Erro(const QString& texto, const std::string& oQue) : std::runtime_error(oQue), texto_(texto) {}

private:
    QString texto_;
};

} // namespace brenvo
