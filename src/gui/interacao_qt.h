#pragma once

#include "base/interacao.h"
#include "data/erros_tabela.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include <functional>

class QCoreApplication;
class QWidget;

namespace brenvo::gui {

// Marks a window as one of the program's own (its return activates the main window again), and a
// box of the port as such (returning from it does not).
// Qt's own Brazilian Portuguese texts ("Sim", "Não", "Cancelar" on the standard buttons), from Qt's
// translations folder; false when they are not installed (the buttons then stay in English).
bool CarregaTraducoesQt(QCoreApplication& app);
// The least width at which a box's caption shows whole in its frame.
int LarguraParaTitulo(const QWidget& janela);

void MarcaJanelaDoPrograma(QWidget* janela);
bool EhJanelaDoPrograma(const QWidget* janela);

// Runs a window event's core operation. A failure the operation did not handle is shown and the window
// goes on: nothing a user clicks may end the program.
template <class F> void ExecutaEvento(Interacao& ui, F&& f) {
    try {
        f();
    } catch (const Abort&) {
        // A refusal that has already said why.
    } catch (const ErroTabela& e) {
        ui.Mensagem(e.Mensagem(), QString(), Icone::Erro);
    } catch (const std::exception& e) {
        ui.Mensagem(QString::fromUtf8(e.what()), QString(), Icone::Erro);
    }
}

// The user in windows: message boxes with the system's texts and the application's title, Yes/No with
// No preselected, input boxes, the status panel of the active window with the hourglass rule, the
// progress bar shown only above 0, Escape polling and pending events.
class InteracaoQt : public QObject, public Interacao {
    Q_OBJECT
public:
    // Needs the QApplication: it watches the keyboard for Escape.
    InteracaoQt();
    ~InteracaoQt() override;

    void Mensagem(const QString& texto, const QString& titulo, Icone icone) override;
    bool Pergunta(const QString& titulo, const QString& texto) override;
    bool PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) override;
    void MostraTexto(const QString& titulo, const QString& texto) override;
    void Status(const QString& texto) override;
    void Progresso(qint64 posicao, qint64 maximo) override;
    bool EscapePressionado() override;
    void ProcessaEventos() override;
    bool EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro, QString& caminho) override;
    bool AbreEndereco(const QString& endereco) override;

    // The main window's status panel and progress bar: used when no window is active (start-up).
    void DefineJanelaPrincipal(QLabel* painelStatus, QProgressBar* progresso);
    // The text window; without one a long text goes to a message box.
    std::function<void(const QString& titulo, const QString& texto)> mostraTexto;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QLabel* PainelStatusAtivo() const;

    QPointer<QLabel> painelPrincipal_;
    QPointer<QProgressBar> progresso_;
    bool cursorEspera_ = false;
    bool escape_ = false;
    bool emLaco_ = false; // inside ProcessaEventos
};

} // namespace brenvo::gui
