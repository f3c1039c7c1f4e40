/*
 * Paints a Grafico as bars: the title on top, then the axes, the scale's top, the bars and their
 * labels. All geometry is worked out afresh on each paint and each tooltip from the widget's
 * current size, font and items. TopoEscala picks a rounded maximum, AreaBarras reserves room for
 * the title, scale and labels, and RetanguloBarra places bar i inside that area. paintEvent and
 * event share these three, so the tip found under the mouse matches what was drawn. DefineGrafico
 * stores the chart and schedules a repaint; nothing else is kept between paints.
 */
#include "grafico_barras.h"

#include "util/formatos.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace brenvo::gui {

namespace {

constexpr int kMargem = 8;
// Horizontal charts cap the label column at this width; longer labels are elided to fit.
constexpr int kLarguraMaximaRotulo = 240;

QString Numero(double v) {
    return FormataNumero(v, QStringLiteral("#,##0"));
}

} // namespace

GraficoBarras::GraficoBarras(Orientacao orientacao, QWidget* parent)
    : QWidget(parent), orientacao_(orientacao) {
    setMinimumSize(240, 160);
    // Tooltips still arrive as ToolTip events when the mouse rests, without mouse tracking.
    setMouseTracking(false);
}

void GraficoBarras::DefineGrafico(const Grafico& grafico) {
    grafico_ = grafico;
    update();
}

QSize GraficoBarras::sizeHint() const {
    return {480, 320};
}

// The scale's top: the smallest round figure (1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten)
// not below the largest value.
double GraficoBarras::TopoEscala() const {
    // maior starts at 0, so an empty chart or only negative values give a top of 1, and log10
    // never sees zero.
    double maior = 0;
    for (const ItemGrafico& b : grafico_.itens)
        maior = std::max(maior, b.valor);
    if (maior <= 0) return 1;
    // potencia is the power of ten at or below the largest value. For 3700 it is 1000, and the
    // first step reaching 3700 is 4, giving 4000. A value of exactly 1000 gives 1000.
    const double potencia = std::pow(10.0, std::floor(std::log10(maior)));
    for (const double passo : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (passo * potencia >= maior) return passo * potencia;
    // Step 10 always reaches maior, so this line is reached only through floating-point rounding.
    return 10 * potencia;
}

QRectF GraficoBarras::AreaBarras() const {
    const QFontMetrics fm(font());
    const int linha = fm.height();
    QRectF area(rect());
    // The top keeps room for the title line between two margins.
    area.adjust(kMargem, kMargem + linha + kMargem, -kMargem, -kMargem);
    if (orientacao_ == Orientacao::Vertical) {
        // Vertical bars: room on the left for the scale's top figure, and below for the label
        // line.
        area.adjust(fm.horizontalAdvance(Numero(TopoEscala())) + kMargem, 0, 0, -(linha + kMargem));
    } else {
        int rotulo = 0;
        for (const ItemGrafico& b : grafico_.itens)
            rotulo = std::max(rotulo, fm.horizontalAdvance(b.rotulo));
        int valor = 0;
        for (const ItemGrafico& b : grafico_.itens)
            valor = std::max(valor, fm.horizontalAdvance(Numero(b.valor)));
        // Horizontal bars: labels on the left (capped), the widest figure on the right, and the
        // scale's top on a line below.
        area.adjust(std::min(rotulo, kLarguraMaximaRotulo) + kMargem, 0, -(valor + kMargem),
                    -(linha + kMargem));
    }
    return area;
}

QRectF GraficoBarras::RetanguloBarra(int i, const QRectF& area, double topo) const {
    const int n = static_cast<int>(grafico_.itens.size());
    // The fraction is clamped to 0–1, so negative values draw an empty bar and no bar leaves the
    // area.
    const double fracao = std::clamp(grafico_.itens[i].valor / topo, 0.0, 1.0);
    if (orientacao_ == Orientacao::Vertical) {
        const double passo = area.width() / n;
        // Each bar takes 70% of its slot (at least 1 px) and is centred. For example, a 400 px
        // area with 8 items gives 50 px slots, 35 px bars and a 7.5 px offset.
        const double largura = std::max(1.0, passo * 0.7);
        const double altura = area.height() * fracao;
        return {area.left() + passo * i + (passo - largura) / 2, area.bottom() - altura, largura, altura};
    }
    const double passo = area.height() / n;
    const double altura = std::max(1.0, passo * 0.7);
    return {area.left(), area.top() + passo * i + (passo - altura) / 2, area.width() * fracao, altura};
}

void GraficoBarras::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const QColor texto = palette().color(QPalette::Text);
    p.setPen(texto);
    QFont negrito = font();
    negrito.setBold(true);
    p.setFont(negrito);
    p.drawText(QRect(kMargem, kMargem, width() - 2 * kMargem, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               grafico_.titulo);
    p.setFont(font());
    if (grafico_.itens.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter, grafico_.semDados);
        return;
    }
    const QRectF area = AreaBarras();
    // When the area is too small, only the title is drawn.
    if (area.width() < 4 || area.height() < 4) return;
    const double topo = TopoEscala();

    // The axes and the scale's top.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.setPen(texto);
    if (orientacao_ == Orientacao::Vertical) {
        // The scale's top and 0 are right-aligned in the left margin, level with the top and
        // bottom of the axis.
        const QRectF escala(0, area.top() - fm.height() / 2.0, area.left() - kMargem / 2.0, fm.height());
        p.drawText(escala, Qt::AlignRight | Qt::AlignVCenter, Numero(topo));
        p.drawText(QRectF(0, area.bottom() - fm.height() / 2.0, area.left() - kMargem / 2.0, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    } else {
        // In horizontal charts, the scale's top is written under the right end of the axis, in a
        // 200 px box.
        p.drawText(QRectF(area.right() - 200, area.bottom() + 2, 200, fm.height()),
                   Qt::AlignRight | Qt::AlignTop, Numero(topo));
    }

    const QColor cor = palette().color(QPalette::Highlight);
    const int n = static_cast<int>(grafico_.itens.size());
    // Vertical labels are written only as often as they fit.
    const double passo = orientacao_ == Orientacao::Vertical ? area.width() / n : area.height() / n;
    int largura = 1;
    for (const ItemGrafico& b : grafico_.itens)
        largura = std::max(largura, fm.horizontalAdvance(b.rotulo) + 4);
    // For example, a widest label of 60 + 4 = 64 px with 25 px slots gives ceil(2.56) = 3, so
    // labels appear on bars 0, 3, 6 and so on.
    const int saltoRotulo =
        orientacao_ == Orientacao::Vertical ? std::max(1, int(std::ceil(largura / passo))) : 1;
    for (int i = 0; i < n; ++i) {
        const QRectF barra = RetanguloBarra(i, area, topo);
        p.fillRect(barra, cor);
        if (orientacao_ == Orientacao::Vertical) {
            if (i % saltoRotulo == 0)
                p.drawText(QRectF(area.left() + passo * i + passo / 2 - largura / 2.0, area.bottom() + 2,
                                  largura, fm.height()),
                           Qt::AlignHCenter | Qt::AlignTop, grafico_.itens[i].rotulo);
        } else {
            const QRectF rotulo(kMargem, barra.center().y() - fm.height() / 2.0, area.left() - 2 * kMargem,
                                fm.height());
            // Labels are elided to the width of the label column.
            p.drawText(rotulo, Qt::AlignRight | Qt::AlignVCenter,
                       fm.elidedText(grafico_.itens[i].rotulo, Qt::ElideRight, int(rotulo.width())));
            // The figure is written 4 px after the end of the bar.
            p.drawText(QRectF(barra.right() + 4, rotulo.top(), width(), fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, Numero(grafico_.itens[i].valor));
        }
    }
}

bool GraficoBarras::event(QEvent* evento) {
    // Any event other than a tooltip goes to QWidget.
    if (evento->type() != QEvent::ToolTip) return QWidget::event(evento);
    const auto* ajuda = static_cast<QHelpEvent*>(evento);
    const QRectF area = AreaBarras();
    const double topo = TopoEscala();
    for (int i = 0; i < grafico_.itens.size(); ++i) {
        // The whole column (or row) of a bar answers, not only its coloured part.
        QRectF faixa = RetanguloBarra(i, area, topo);
        if (orientacao_ == Orientacao::Vertical)
            faixa.setTop(area.top());
        else
            faixa.setRight(area.right());
        // The first bar whose band holds the mouse answers.
        if (faixa.contains(ajuda->pos())) {
            QToolTip::showText(ajuda->globalPos(), grafico_.itens[i].dica, this);
            return true;
        }
    }
    // Away from every bar, any tip already shown is hidden and the event still counts as handled.
    QToolTip::hideText();
    evento->ignore();
    return true;
}

} // namespace brenvo::gui
