#pragma once

#include "app/atualizacao.h"
#include "sistema/sistema.h"

#include <QDialog>

class QLabel;
class QTextEdit;

namespace brenvo::gui {

// What the desktop lends to the online services: the shell "open" and the clipboard.
GanchosRede GanchosDesktop();

// "Mensagem": the announcements collected by the version check, as plain text in blue Tahoma, the
// version line and the link to the service page.
class TfMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TfMensagem(Sistema& sistema, QWidget* parent = nullptr);
    QString Texto() const;

private:
    Sistema& s_;
    QTextEdit* memo_;
    QLabel* link_;
};

} // namespace brenvo::gui
