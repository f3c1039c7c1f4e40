/*
 * Adapts a Tabela to Qt's table model. The model registers as the table's observer and keeps two
 * things: the indexes of the visible fields as its columns, and the row count as last told to the
 * view. It turns the table's notices into model resets, dataChanged and its own signals.
 * DefineTabela and the destroyed notice both reset the model around LeEstrutura, so the view never
 * mixes the columns or rows of two tables. Cells and headers are read from the table on demand.
 */
#include "modelo_tabela.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QSize>

namespace brenvo::gui {

ModeloTabela::ModeloTabela(Tabela* tabela, QObject* parent) : QAbstractTableModel(parent) {
    DefineTabela(tabela);
}

ModeloTabela::~ModeloTabela() {
    if (t_) t_->RemoveObservador(this);
}

void ModeloTabela::DefineTabela(Tabela* tabela) {
    // The same table again causes no reset, so the view keeps its state and the observer is not
    // added twice.
    if (tabela == t_) return;
    // The observer swap and LeEstrutura both happen inside the reset, so when the view asks for
    // counts again it gets those of the new table.
    beginResetModel();
    if (t_) t_->RemoveObservador(this);
    t_ = tabela;
    if (t_) t_->AdicionaObservador(this);
    LeEstrutura();
    endResetModel();
}

void ModeloTabela::LeEstrutura() {
    colunas_.clear();
    linhas_ = 0;
    if (!t_) return;
    for (int i = 0; i < t_->QuantidadeCampos(); ++i)
        if (t_->CampoDef(i).visivel) colunas_.push_back(i);
    linhas_ = t_->QuantidadeRegistros();
}

int ModeloTabela::CampoDaColuna(int coluna) const {
    // An out-of-range column gives -1, which data and headerData answer with an empty value.
    return coluna >= 0 && coluna < static_cast<int>(colunas_.size()) ? colunas_[coluna] : -1;
}

int ModeloTabela::ColunaDoCampo(int campo) const {
    for (std::size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i] == campo) return static_cast<int>(i);
    return -1;
}

int ModeloTabela::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : linhas_;
}

int ModeloTabela::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant ModeloTabela::data(const QModelIndex& index, int role) const {
    if (!t_ || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int campo = CampoDaColuna(index.column());
    // The table may already hold fewer rows than the view was told of, while its row notice is pending.
    if (campo < 0 || index.row() >= t_->QuantidadeRegistros()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return t_->TextoExibicaoEm(index.row(), campo);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(t_->CampoDef(campo).Numerico() ? Qt::AlignRight | Qt::AlignVCenter
                                                                  : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ModeloTabela::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers keep Qt's default numbering.
    if (orientation == Qt::Vertical) return QAbstractTableModel::headerData(section, orientation, role);
    const int campo = CampoDaColuna(section);
    if (!t_ || campo < 0) return {};
    const Campo& c = t_->CampoDef(campo);
    switch (role) {
    case Qt::DisplayRole:
        return c.RotuloExibicao();
    case Qt::ToolTipRole:
    case PapelNomeCampo:
        return c.Nome();
    case PapelLarguraExibicao:
        return c.LarguraExibicao();
    case Qt::SizeHintRole: {
        const QFontMetrics fm(QGuiApplication::font());
        // The width is the wider of the field's characters times the larger of average and digit
        // width, and the label's width, plus 12. For example, width 10 at 7 pixels gives 70;
        // against a 50-pixel label that makes 82.
        const int largura =
            // Digits are wider than the average character, and codes are mostly digits.
            qMax(c.LarguraExibicao() * qMax(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0'))),
                 fm.horizontalAdvance(c.RotuloExibicao())) +
            12;
        return QSize(largura, fm.height() + 8);
    }
    default:
        return {};
    }
}

void ModeloTabela::TabelaAvisa(Tabela& tabela, const AvisoTabela& aviso) {
    switch (aviso.tipo) {
    case TipoAviso::Reinicio:
        beginResetModel();
        LeEstrutura();
        endResetModel();
        break;
    // Only rows the view already knows are refreshed, across all visible columns. A row beyond
    // linhas_ reaches the view only through a reset.
    case TipoAviso::LinhaAlterada:
        // -1: the row being inserted, which the view does not show before it is posted.
        if (aviso.posicao >= 0 && aviso.posicao < linhas_ && !colunas_.empty())
            Q_EMIT dataChanged(index(aviso.posicao, 0),
                               index(aviso.posicao, static_cast<int>(colunas_.size()) - 1));
        break;
    case TipoAviso::LinhaAtual:
        Q_EMIT linhaAtualMudou(aviso.posicao);
        break;
    case TipoAviso::Estado:
        Q_EMIT estadoMudou();
        break;
    }
}

// The table is going away, so the pointer is dropped without RemoveObservador, and the reset
// leaves the view with no columns and no rows.
void ModeloTabela::TabelaDestruida(Tabela&) {
    beginResetModel();
    t_ = nullptr;
    LeEstrutura();
    endResetModel();
}

} // namespace brenvo::gui
