#pragma once

#include "app/interacao.h"

namespace brenvo::gui {

// The user in windows: message boxes with No preselected, input boxes, the active window's status line.
class InteracaoQt : public Interacao {
public:
    void Mensagem(const QString& texto, const QString& titulo, Icone icone) override;
    bool Pergunta(const QString& titulo, const QString& texto) override;
    bool PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) override;
    void MostraTexto(const QString& titulo, const QString& texto) override;
    void Status(const QString& texto) override;
    void Progresso(qint64 posicao, qint64 maximo) override;
    bool EscapePressionado() override;
    void ProcessaEventos() override;
    bool EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro, QString& caminho) override;
};

} // namespace brenvo::gui
