#pragma once
// The user, seen from the core: every message, question, input box, status text, progress step,
// Escape poll and "let the window breathe" goes through here. The desktop, the command line and the
// tests each give their own implementation.

#include <QElapsedTimer>
#include <QString>

namespace brenvo {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };

class Interacao {
public:
    virtual ~Interacao() = default;

    // A message box (plain OK). An empty title means the application's title.
    virtual void Mensagem(const QString& texto, const QString& titulo = QString(),
                          Icone icone = Icone::Nenhum) = 0;
    // A Yes/No box with No preselected. True for Yes.
    virtual bool Pergunta(const QString& titulo, const QString& texto) = 0;
    // An input box; false on Cancel (valor is then left as it came).
    virtual bool PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) = 0;
    // A long text in the text window.
    virtual void MostraTexto(const QString& titulo, const QString& texto) = 0;
    // The status panel of the active window: hourglass while the text holds "...".
    virtual void Status(const QString& texto) = 0;
    // The progress bar, hidden at position 0.
    virtual void Progresso(qint64 posicao, qint64 maximo) = 0;
    // True while the user holds (or has just pressed) Escape.
    virtual bool EscapePressionado() = 0;
    // Lets the window process pending events.
    virtual void ProcessaEventos() = 0;
    // A file dialog; false when cancelled.
    virtual bool EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro,
                                QString& caminho) = 0;
    // Hands an address (a web page, a download) to the user's browser; false when nothing took it.
    virtual bool AbreEndereco(const QString& endereco) = 0;

    // For long loops: processes pending events at most every ~50 ms, however often it is called.
    void ProcessaEventosSeDevido() {
        if (!relogioEventos_.isValid() || relogioEventos_.elapsed() >= 50) {
            relogioEventos_.start();
            ProcessaEventos();
        }
    }

    // Status under the name the status panel's callers use.
    void pMsgPanel(const QString& texto) { Status(texto); }

private:
    QElapsedTimer relogioEventos_;
};

// An implementation that answers every question No and shows nothing; for batch steps that must not ask.
class InteracaoSilenciosa : public Interacao {
public:
    void Mensagem(const QString&, const QString&, Icone) override {}
    bool Pergunta(const QString&, const QString&) override { return false; }
    bool PedeTexto(const QString&, const QString&, QString&) override { return false; }
    void MostraTexto(const QString&, const QString&) override {}
    void Status(const QString&) override {}
    void Progresso(qint64, qint64) override {}
    bool EscapePressionado() override { return false; }
    void ProcessaEventos() override {}
    bool EscolheArquivo(bool, const QString&, const QString&, QString&) override { return false; }
    bool AbreEndereco(const QString&) override { return false; }
};

// Shows the text in the status panel; the port decides the cursor. Failures are ignored.
inline void Aguarde(Interacao& ui, const QString& Texto) {
    try {
        ui.Status(Texto);
    } catch (...) {
    }
}

} // namespace brenvo
