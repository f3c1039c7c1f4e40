/*
 * Makes the data grid a media grid by replacing its delegate. DelegadoMidias colours cells from
 * the row's FL_TRANSMITIDO text and draws a tick box in the FL_ENVIAR column. It reads both values
 * directly from the table by row and field name. Columns are identified by the field name that the
 * model exposes through its PapelNomeCampo header role, so column order does not matter. Closed
 * tables and the current cell and row follow the same silver, money-green and sky-blue rules as
 * GradeDados, with the transmission colours taking precedence over them.
 */
#include "grade_midias.h"

#include "data/tabela.h"
#include "modelo_tabela.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace brenvo::gui {

const QColor GradeMidias::kCorTransmitida(2, 91, 189);
const QColor GradeMidias::kCorNaoTransmitidaTexto(255, 0, 0);

namespace {

// Columns are found by these field names, not by position.
const QString kCampoEnviar = QStringLiteral("FL_ENVIAR");
const QString kCampoTransmitido = QStringLiteral("FL_TRANSMITIDO");

// A tick box drawn at the cell's left edge, one pixel below its top.
void DesenhaMarca(QPainter* p, const QRect& celula, bool marcada) {
    // The box side is the cell height minus 2, capped at 13: a 20 px row gives 13, a 12 px row
    // gives 10.
    const int lado = qMin(celula.height() - 2, 13);
    const QRect caixa(celula.left() + 1, celula.top() + 1, lado, lado);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(Qt::black, 1));
    p->setBrush(Qt::white);
    // Shrunk by one pixel so the 1 px outline stays inside the box.
    p->drawRect(caixa.adjusted(0, 0, -1, -1));
    if (marcada) {
        // The tick is two green 2 px strokes: from the left middle down to 42% of the width near
        // the bottom, then up to the top right.
        p->setPen(QPen(QColor(0, 128, 0), 2));
        p->drawLine(QPointF(caixa.left() + 2.5, caixa.center().y()),
                    QPointF(caixa.left() + lado * 0.42, caixa.bottom() - 2.5));
        p->drawLine(QPointF(caixa.left() + lado * 0.42, caixa.bottom() - 2.5),
                    QPointF(caixa.right() - 2, caixa.top() + 2.5));
    }
    p->restore();
}

class DelegadoMidias : public QStyledItemDelegate {
public:
    explicit DelegadoMidias(GradeMidias* grade) : QStyledItemDelegate(grade), grade_(grade) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opcao;
        const bool enviar = NomeCampo(indice) == kCampoEnviar;
        // For the tick column, the text rectangle is pushed 16 px right to leave room for the box.
        if (enviar) o.rect.setLeft(o.rect.left() + 16);
        // The background fills the whole cell; the text leaves room for the tick.
        QStyleOptionViewItem fundo = opcao;
        // The background comes from this delegate's own colour rules and fills the full cell, tick
        // area included. The palette base is used when no colour applies.
        initStyleOption(&fundo, indice);
        p->fillRect(opcao.rect, fundo.backgroundBrush.style() == Qt::NoBrush ? opcao.palette.base()
                                                                             : fundo.backgroundBrush);
        QStyledItemDelegate::paint(p, o, indice);
        if (enviar) {
            const Tabela* t = grade_->tabela();
            // A tick appears only for an open table, a row within its record count, and the exact
            // text "S".
            const bool marcada = t && t->Aberta() && indice.row() < t->QuantidadeRegistros() &&
                                 t->TextoEm(indice.row(), kCampoEnviar) == QLatin1String("S");
            DesenhaMarca(p, opcao.rect, marcada);
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        opcao->state &= ~QStyle::State_Selected;
        const Tabela* t = grade_->tabela();
        // With a closed table, every cell is silver and the text colour is left at its default.
        if (!t || !t->Aberta()) {
            opcao->backgroundBrush = GradeDados::kCorPrata;
            return;
        }
        QColor fundo;
        QColor texto = Qt::black;
        if (indice == grade_->currentIndex())
            fundo = GradeDados::kCorCelulaSelecionada;
        else if (indice.row() == t->Posicao())
            fundo = GradeDados::kCorLinhaAtual;
        // A row beyond the record count reads as empty, so it gets no transmission colouring.
        const QString transmitido =
            indice.row() < t->QuantidadeRegistros() ? t->TextoEm(indice.row(), kCampoTransmitido) : QString();
        // "Não" changes only the FL_TRANSMITIDO cell, red on silver, overriding the current-cell
        // and current-row colours; the other cells of the row keep the normal rules.
        if (transmitido == QStringLiteral("Não")) {
            if (NomeCampo(indice) == kCampoTransmitido) {
                texto = GradeMidias::kCorNaoTransmitidaTexto;
                fundo = GradeDados::kCorPrata;
            }
        } else if (transmitido == QLatin1String("Sim")) {
            texto = Qt::white;
            fundo = GradeMidias::kCorTransmitida;
        }
        if (fundo.isValid()) opcao->backgroundBrush = fundo;
        // Any other row gets black text.
        opcao->palette.setColor(QPalette::Text, texto);
    }

private:
    // Reads the field name through the model's custom header role, PapelNomeCampo.
    QString NomeCampo(const QModelIndex& indice) const {
        return grade_->Modelo()
            ->headerData(indice.column(), Qt::Horizontal, ModeloTabela::PapelNomeCampo)
            .toString();
    }

    GradeMidias* grade_;
};

} // namespace

GradeMidias::GradeMidias(QWidget* parent) : GradeDados(parent) {
    // Replaces the delegate that the GradeDados constructor installed.
    setItemDelegate(new DelegadoMidias(this));
}

} // namespace brenvo::gui
