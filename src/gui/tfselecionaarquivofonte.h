#pragma once

#include "import/selecao_arquivo_fonte.h"
#include "sistema/sistema.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace brenvo::gui {

// The source-file selection dialog: 900 by 500, fixed, centred. Its widgets mirror the core's
// SelecaoArquivoFonte state and forward every choice to it; the opening runs when it is shown, the
// confirmation checks and the closing steps when it is closed.
class TfSelecionaArquivoFonte : public QDialog {
    Q_OBJECT
public:
    TfSelecionaArquivoFonte(Sistema& sistema, GanchosSelecaoArquivoFonte ganchos, QWidget* parent = nullptr);

    // Shows the dialog modally; true when it closed with "Confirmar", its state then copied into e.
    bool Executa(EstadoSelecaoArquivoFonte& e);

    SelecaoArquivoFonte& Selecao() { return sel_; }
    // Widgets := state.
    void EspelhaEstado();
    // Called after every event, for the main window to mirror what the hooks changed there.
    std::function<void()> aoAlterarJanelaPrincipal;

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    template <class F> void Evento(F&& f);
    void Centraliza();

    Sistema& s_;
    SelecaoArquivoFonte sel_;
    bool espelhando_ = false;
    QStringList arquivosMostrados_;

    QLabel* lblBanner_;
    QButtonGroup* rgFormato_;
    QComboBox* cbAno_;
    QButtonGroup* rgMes_;
    QStackedWidget* pilhaArquivos_;
    QListWidget* lbArquivosFontes_;
    QLabel* lblMensagem_;
    QMenu* pmArquivos_;
    QLabel* stStatus_;
    QCheckBox* cbTodosArquivos_;
    QCheckBox* cbDigitacaoDireta_;
    QPushButton* btnConfirmar_;
    QPushButton* btnCancelar_;
    QPushButton* btnAjuda_;
};

} // namespace brenvo::gui
