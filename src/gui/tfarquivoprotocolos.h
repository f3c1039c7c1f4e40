#pragma once

#include "viewer/arquivo_protocolos.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace brenvo {
class Sistema;
}

namespace brenvo::gui {

// "Arquivo de protocolos": the transmission archive found by declarant and period, each media opened in
// the viewer, its protocol opened as PDF or printed again. Mirrors EstadoArquivoProtocolos.
class TfArquivoProtocolos : public QDialog {
    Q_OBJECT
public:
    // abreVisualizador shows an expanded media in the main window's viewer.
    TfArquivoProtocolos(Sistema& s, std::function<void(const QString&)> abreVisualizador,
                        QWidget* parent = nullptr);

    const EstadoArquivoProtocolos& Estado() const { return e_; }

private:
    void Espelha();
    void AbreMidia();
    void AbrePdf();
    void Reimprime();

    Sistema& s_;
    std::function<void(const QString&)> abreVisualizador_;
    EstadoArquivoProtocolos e_;
    bool espelhando_ = false;

    QComboBox* cbDeclarante_ = nullptr;
    QComboBox* cbPeriodo_ = nullptr;
    QTableWidget* grade_ = nullptr;
    QLabel* lblVazio_ = nullptr;
    QPushButton* btAbrirMidia_ = nullptr;
    QPushButton* btAbrirPdf_ = nullptr;
    QPushButton* btReimprimir_ = nullptr;
};

} // namespace brenvo::gui
