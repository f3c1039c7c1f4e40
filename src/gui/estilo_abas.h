#pragma once

#include <QProxyStyle>

class QTabWidget;

namespace brenvo::gui {

// The program's owned-drawn tabs: each caption followed by a blank, 4 pixels from the tab's left edge
// and 3 from its top, bold on the active tab and regular on the others.
class EstiloAbas : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType tipo, const QStyleOption* opcao, const QSize& tamanho,
                           const QWidget* widget = nullptr) const override;

    // Gives the page control's tab bar this style (owned by the page control).
    static void Aplica(QTabWidget* paginas);
};

} // namespace brenvo::gui
