#pragma once
// A bar chart drawn with QPainter: one bar per item, its label under it (vertical bars) or before it
// (horizontal bars, with the figure after it), the scale's top written on the axis, the item's full
// figure as the tip of the mouse. The chart's figures come made from the core and are kept as given.

#include "app/conferencia.h"

#include <QWidget>

namespace brenvo::gui {

class GraficoBarras : public QWidget {
public:
    enum class Orientacao { Vertical, Horizontal };

    explicit GraficoBarras(Orientacao orientacao, QWidget* parent = nullptr);

    // The chart drawn from now on; one without items draws its text for "nothing to show".
    void DefineGrafico(const Grafico& grafico);
    const Grafico& grafico() const { return grafico_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    // The bar's rectangle in the widget for the area and the scale's top.
    QRectF RetanguloBarra(int i, const QRectF& area, double topo) const;
    QRectF AreaBarras() const;
    double TopoEscala() const;

    Orientacao orientacao_;
    Grafico grafico_;
};

} // namespace brenvo::gui
