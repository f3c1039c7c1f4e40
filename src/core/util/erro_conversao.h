#pragma once
// A text that is not the number or date it should be. Identifier checks raise it in the few cases where
// that is part of their contract, the field validator catches it, readers of the layout catalogue and
// the number and date readers raise it naming the value as it came.

#include <QString>

#include <stdexcept>

namespace brenvo {

class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(const QString& mensagem, const QString& valor = QString())
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem), valor_(valor) {}

    // "'x' não é um valor inteiro válido", plus " (origem)" when it says where the text came from.
    static ErroConversao Inteiro(const QString& valor, const QString& origem = QString()) {
        QString t = QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
        if (!origem.isEmpty()) t += QStringLiteral(" (%1)").arg(origem);
        return ErroConversao(t, valor);
    }

    // The reason, for the user.
    const QString& Mensagem() const { return mensagem_; }
    // The text that did not convert.
    const QString& Valor() const { return valor_; }

private:
    QString mensagem_;
    QString valor_;
};

} // namespace brenvo
