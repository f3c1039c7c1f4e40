#pragma once
// The one failure that identifier checks pass on: a text that should be a whole number is not.
// The field validator catches it and reports the field as not validated. Readers of the layout
// catalogue raise it too, naming where the text came from.

#include <QString>

#include <stdexcept>

namespace brenvo {

class ErroConversao : public std::runtime_error {
public:
    // origem, when given, says where the text came from (e.g. an element of a field of the catalogue).
    explicit ErroConversao(const QString& valor, const QString& origem = QString())
        : std::runtime_error(Texto(valor, origem).toStdString()), valor_(valor), origem_(origem) {}

    // The text that did not convert.
    const QString& valor() const { return valor_; }
    const QString& origem() const { return origem_; }
    // The reason, for the user.
    QString mensagem() const { return Texto(valor_, origem_); }

private:
    static QString Texto(const QString& valor, const QString& origem) {
        QString t = QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
        if (!origem.isEmpty()) t += QStringLiteral(" (%1)").arg(origem);
        return t;
    }
    QString valor_;
    QString origem_;
};

} // namespace brenvo
