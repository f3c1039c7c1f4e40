#pragma once

#include "sistema/sistema.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace brenvo::gui {

// "Visualização Texto": a long text in a fixed-pitch, read-only box without word wrap, with "Fechar"
// and the pop-up item that saves it to a text file.
class TfVisualizaTexto : public QDialog {
    Q_OBJECT
public:
    explicit TfVisualizaTexto(Sistema& sistema, QWidget* parent = nullptr);

    // Shows the text (the caption when the title is empty) and waits until the window is closed.
    void Mostra(const QString& titulo, const QString& texto);
    // The text shown; setting it does not open the window.
    void DefineTexto(const QString& texto);
    QString Texto() const;
    // The pop-up item.
    bool SalvaConteudo();

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    Sistema& s_;
    QPlainTextEdit* memo_;
    QPushButton* btnFechar_;
};

} // namespace brenvo::gui
