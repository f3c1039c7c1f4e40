#pragma once

#include <QDialog>

class QTextEdit;

namespace brenvo::gui {

// "Histórico da distribuição de versões": the notice and the release notes, newest first.
class TfVersoes : public QDialog {
    Q_OBJECT
public:
    explicit TfVersoes(QWidget* parent = nullptr);
    QString Texto() const;

private:
    QTextEdit* memo_;
};

// "Sobre o programa": the system's name and its version; OK closes it.
void MostraSobre(QWidget* parent);

} // namespace brenvo::gui
