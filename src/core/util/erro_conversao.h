#pragma once
// The one conversion failure of the program: a text that should be a number or a date is not. The
// Brazilian readings throw it with their fixed texts; identifier checks and the layout catalogue
// readers throw it for whole numbers, naming where the text came from; the field validator catches it.

#include "util/erro.h"

#include <QString>

namespace brenvo {

class ErroConversao : public Erro {
public:
    // mensagem: the whole reason, for the user; valor: the text that did not convert; origem: where it
    // came from (an element of a field of the catalogue, say).
    explicit ErroConversao(const QString& mensagem, const QString& valor = QString(),
                           const QString& origem = QString())
        : Erro(mensagem), valor_(valor), origem_(origem) {}

    // "'x' não é um valor inteiro válido", followed by " (origem)" when origem is given.
    static ErroConversao Inteiro(const QString& valor, const QString& origem = QString()) {
        QString m = QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
        if (!origem.isEmpty()) m += QStringLiteral(" (%1)").arg(origem);
        return ErroConversao(m, valor, origem);
    }

    const QString& Mensagem() const { return texto(); }
    const QString& valor() const { return valor_; }
    const QString& origem() const { return origem_; }

private:
    QString valor_;
    QString origem_;
};

} // namespace brenvo
