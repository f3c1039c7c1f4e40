/*
 * Draws tab captions itself and sizes each tab to fit them, and hands every other element to the
 * wrapped style. drawControl takes over only the tab label: it writes the caption and a trailing
 * blank at a fixed offset inside the tab, bold when the tab is selected, and frames the written
 * text when the bar has focus. sizeFromContents measures the same caption in bold for every tab,
 * so switching tabs never changes a tab's size. Aplica sets the style on the tab bar only, not on
 * the pages.
 */
#include "estilo_abas.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace brenvo::gui {

namespace {

// sizeFromContents adds these same offsets, so the caption drawn at them fits inside the tab.
constexpr int kMargemEsquerda = 4;
constexpr int kMargemTopo = 3;

// Drawing and measuring both use this caption, so the measured width matches the painted text.
QString Legenda(const QStyleOptionTab& aba) {
    return aba.text + QLatin1Char(' ');
}

} // namespace

void EstiloAbas::drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                             const QWidget* widget) const {
    if (elemento == CE_TabBarTabLabel) {
        if (const auto* aba = qstyleoption_cast<const QStyleOptionTab*>(opcao)) {
            pintor->save();
            // With no widget, the painter's current font is used.
            QFont fonte = widget ? widget->font() : pintor->font();
            fonte.setBold(aba->state & State_Selected);
            pintor->setFont(fonte);
            // Disabled tabs take their text colour from the palette's Disabled group.
            pintor->setPen(aba->palette.color(
                aba->state & State_Enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            // Only the left and top edges move in; the single-line text may run past the tab's
            // right edge if it is wider.
            const QRect r = aba->rect.adjusted(kMargemEsquerda, kMargemTopo, 0, 0);
            QRect ocupado;
            // ocupado receives the rectangle the text actually took, and the focus frame is built
            // from it; TextShowMnemonic turns "&x" into an underlined accelerator letter.
            pintor->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine,
                             Legenda(*aba), &ocupado);
            // The keyboard's place: the focused bar's current tab has its caption framed.
            if (aba->state & State_HasFocus) {
                QStyleOptionFocusRect foco;
                // Copies the tab option's base fields (state, palette, direction) into the focus
                // option before its rect is replaced.
                foco.QStyleOption::operator=(*aba);
                // The frame is widened 2 px to the left and 1 px downward around the text.
                foco.rect = ocupado.adjusted(-2, 0, 0, 1);
                proxy()->drawPrimitive(PE_FrameFocusRect, &foco, pintor, widget);
            }
            pintor->restore();
            return;
        }
    }
    // Any other element, or an option that is not a tab option, is drawn by the base style.
    QProxyStyle::drawControl(elemento, opcao, pintor, widget);
}

QSize EstiloAbas::sizeFromContents(ContentsType tipo, const QStyleOption* opcao, const QSize& tamanho,
                                   const QWidget* widget) const {
    QSize r = QProxyStyle::sizeFromContents(tipo, opcao, tamanho, widget);
    if (tipo == CT_TabBarTab) {
        if (const auto* aba = qstyleoption_cast<const QStyleOptionTab*>(opcao)) {
            // Room for the bold caption, whichever tab is active.
            QFont fonte = widget ? widget->font() : QFont();
            fonte.setBold(true);
            const QFontMetrics fm(fonte);
            // For example, a 60 px bold caption gives a width of at least 4 + 60 + 8 = 72.
            r.setWidth(qMax(r.width(), kMargemEsquerda + fm.horizontalAdvance(Legenda(*aba)) + 8));
            r.setHeight(qMax(r.height(), kMargemTopo + fm.height() + 6));
        }
    }
    return r;
}

// The style is parented to the page control and deleted with it; each call creates a new style.
void EstiloAbas::Aplica(QTabWidget* paginas) {
    auto* estilo = new EstiloAbas();
    estilo->setParent(paginas);
    paginas->tabBar()->setStyle(estilo);
}

} // namespace brenvo::gui
