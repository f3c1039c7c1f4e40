#pragma once
// The one failure that identifier checks pass on: a text that should be a whole number is not.
// The field validator catches it and reports the field as not validated.

#include <QString>

#include <stdexcept>

namespace brenvo {

class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(const QString& valor)
        : std::runtime_error(Texto(valor).toStdString()), valor_(valor) {}

    // The text that did not convert.
    const QString& valor() const { return valor_; }
    // The reason, for the user.
    QString mensagem() const { return Texto(valor_); }

private:
    static QString Texto(const QString& valor) {
        return QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
    }
    QString valor_;
};

} // namespace brenvo
