#pragma once
// The one failure of a text that should have been a number or a date: the readings of formatos.h, the
// identifier checks and the readers of the layout catalogue raise it, naming the text that did not
// convert. One class for all of them, so that a catch anywhere sees every such failure.

#include <QString>

#include <stdexcept>

namespace brenvo {

class ErroConversao : public std::runtime_error {
public:
    // A text that is not a whole number; origem, when given, says where it came from (e.g. an element
    // of a field of the catalogue).
    explicit ErroConversao(const QString& valor, const QString& origem = QString())
        : ErroConversao(valor, origem, Texto(valor, origem)) {}
    // A text that did not convert, with a message of its own ("'x' não é uma data válida").
    static ErroConversao ComMensagem(const QString& valor, const QString& mensagem) {
        return ErroConversao(valor, QString(), mensagem);
    }

    // The text that did not convert.
    const QString& valor() const { return valor_; }
    const QString& origem() const { return origem_; }
    // The reason, for the user.
    const QString& mensagem() const { return mensagem_; }
    const QString& Mensagem() const { return mensagem_; }

private:
    ErroConversao(const QString& valor, const QString& origem, const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), valor_(valor), origem_(origem), mensagem_(mensagem) {}
    static QString Texto(const QString& valor, const QString& origem) {
        QString t = QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
        if (!origem.isEmpty()) t += QStringLiteral(" (%1)").arg(origem);
        return t;
    }
    QString valor_;
    QString origem_;
    QString mensagem_;
};

} // namespace brenvo
