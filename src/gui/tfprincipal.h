#pragma once

#include "app/sistema.h"

#include <QMainWindow>

namespace brenvo::gui {

// The main window. It mirrors the core's state and forwards events to core operations.
class TfPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfPrincipal(Sistema& sistema, QWidget* parent = nullptr);

    // "<version> - ß - Brenvo - QOR-ZQ" and the caption with the installation folder.
    static QString TituloAplicacao();
    static QString Legenda(const QString& dirCorrente);

private:
    Sistema& s_;
};

} // namespace brenvo::gui
