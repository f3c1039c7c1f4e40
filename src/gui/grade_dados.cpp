/*
 * A QTableView over a ModeloTabela made in the constructor, keeping the grid's current cell and
 * the table's current row in step in both directions. currentChanged moves the table when the user
 * moves the cell, and AoMudarLinhaDaTabela, connected to the model's linhaAtualMudou, moves the
 * cell when the table moves. sincronizando_ stops each side from echoing the other back.
 * DelegadoGrade reads the table's state at paint time, so row changes repaint the whole viewport.
 * After each model reset, the column widths come from the model's size hints and the current cell
 * is synced again.
 */
#include "grade_dados.h"

#include "data/tabela.h"
#include "modelo_tabela.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace brenvo::gui {

// The colours of the program's grids (clSilver, clSkyBlue, clMoneyGreen).
const QColor GradeDados::kCorPrata(0xC0, 0xC0, 0xC0);
const QColor GradeDados::kCorLinhaAtual(0xA6, 0xCA, 0xF0);
const QColor GradeDados::kCorCelulaSelecionada(0xC0, 0xDC, 0xC0);

namespace {

// The rules are checked in order: a missing or closed table turns every cell silver, then the
// current cell is money green, then the rest of the table's current row is sky blue.
class DelegadoGrade : public QStyledItemDelegate {
public:
    explicit DelegadoGrade(GradeDados* grade) : QStyledItemDelegate(grade), grade_(grade) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // The grid paints its own selection.
        opcao->state &= ~QStyle::State_Selected;
        const Tabela* t = grade_->tabela();
        QColor fundo;
        if (!t || !t->Aberta())
            fundo = GradeDados::kCorPrata;
        else if (indice == grade_->currentIndex())
            fundo = GradeDados::kCorCelulaSelecionada;
        else if (indice.row() == t->Posicao())
            fundo = GradeDados::kCorLinhaAtual;
        // With no colour chosen, the cell keeps the default background and text colour. When a
        // colour is set, the text is forced to black so it stays readable on the light fill.
        if (fundo.isValid()) {
            opcao->backgroundBrush = fundo;
            opcao->palette.setColor(QPalette::Text, Qt::black);
        }
    }

private:
    GradeDados* grade_;
};

} // namespace

// The model starts with no table and is owned by the grid.
GradeDados::GradeDados(QWidget* parent) : QTableView(parent), modelo_(new ModeloTabela(nullptr, this)) {
    setModel(modelo_);
    setItemDelegate(new DelegadoGrade(this));
    // Only one cell at a time can be current, and cells are never edited in place.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves to the next control, as everywhere else in the window; the arrows move between cells.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The row height is the font's line height plus 6 px.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(modelo_, &ModeloTabela::linhaAtualMudou, this, &GradeDados::AoMudarLinhaDaTabela);
    connect(modelo_, &QAbstractItemModel::modelReset, this, &GradeDados::AoReiniciarModelo);
}

void GradeDados::DefineTabela(Tabela* tabela) {
    modelo_->DefineTabela(tabela);
}

Tabela* GradeDados::tabela() const {
    return modelo_->tabela();
}

int GradeDados::CampoSelecionado() const {
    const QModelIndex i = currentIndex();
    // With no current cell, the last column remembered in coluna_ is used. The model maps the grid
    // column to the table field.
    return modelo_->CampoDaColuna(i.isValid() ? i.column() : coluna_);
}

QString GradeDados::NomeCampoSelecionado() const {
    const int campo = CampoSelecionado();
    const Tabela* t = tabela();
    // Answers an empty name when there is no table or no field.
    return t && campo >= 0 ? t->CampoDef(campo).Nome() : QString();
}

void GradeDados::SelecionaCelula(int linha, int coluna) {
    const QModelIndex i = modelo_->index(linha, coluna);
    // An out-of-range cell gives an invalid index and is ignored.
    if (i.isValid()) setCurrentIndex(i);
}

void GradeDados::DefinePrateada(bool prateada) {
    if (prateada == prateada_) return;
    prateada_ = prateada;
    QPalette p = palette();
    // Removing the silver restores the base colour of a default palette.
    p.setColor(QPalette::Base, prateada ? kCorPrata : QPalette().color(QPalette::Base));
    setPalette(p);
}

void GradeDados::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
    QTableView::currentChanged(atual, anterior);
    // coluna_ remembers the column, so that moves coming from the table keep it.
    if (atual.isValid()) coluna_ = atual.column();
    Tabela* t = tabela();
    // The table is moved only when the change did not come from the table itself, when the row
    // really differs, and when the table is not in edit mode.
    if (!sincronizando_ && t && atual.isValid() && atual.row() != t->Posicao() && !t->EmEdicao()) {
        // Set before the move, so the linhaAtualMudou that the move triggers does not set the
        // current cell again.
        sincronizando_ = true;
        try {
            t->VaiParaPosicao(atual.row());
        } catch (const std::exception&) {
            // A row the table no longer holds: its notice is on the way.
        }
        sincronizando_ = false;
    }
    // The whole current row changes colour.
    viewport()->update();
}

void GradeDados::AoMudarLinhaDaTabela(int posicao) {
    if (sincronizando_) return;
    sincronizando_ = true;
    // A negative position (no open table) clears the current cell.
    if (posicao < 0)
        setCurrentIndex(QModelIndex());
    else if (currentIndex().row() != posicao)
        setCurrentIndex(modelo_->index(posicao, qBound(0, coluna_, qMax(0, modelo_->columnCount() - 1))));
    sincronizando_ = false;
    viewport()->update();
}

void GradeDados::AoReiniciarModelo() {
    // Each section takes the width of the model's SizeHintRole for that column.
    for (int c = 0; c < modelo_->columnCount(); ++c)
        horizontalHeader()->resizeSection(
            c, modelo_->headerData(c, Qt::Horizontal, Qt::SizeHintRole).toSize().width());
    // Rows, order or filter changed: the table's current row is the grid's again.
    const Tabela* t = tabela();
    // A missing or closed table gives -1, which clears the current cell.
    AoMudarLinhaDaTabela(t && t->Aberta() ? t->Posicao() : -1);
}

} // namespace brenvo::gui
