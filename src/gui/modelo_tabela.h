#pragma once

#include "data/tabela.h"

#include <QAbstractTableModel>

#include <vector>

namespace brenvo::gui {

// Shows any Tabela in a view: one column per visible field with its label as header, each cell in its
// display format. It holds no rule and does not own the table; it hears the table's changes (once,
// at the resume, while the table is frozen) and keeps the view in step.
class ModeloTabela : public QAbstractTableModel, private ObservadorTabela {
    Q_OBJECT
public:
    // The field's display width in characters (header, Qt::Horizontal).
    static constexpr int PapelLarguraExibicao = Qt::UserRole + 1;
    // The field's name (header, Qt::Horizontal).
    static constexpr int PapelNomeCampo = Qt::UserRole + 2;

    explicit ModeloTabela(Tabela* tabela = nullptr, QObject* parent = nullptr);
    ~ModeloTabela() override;

    void DefineTabela(Tabela* tabela);
    Tabela* tabela() const { return t_; }
    // The table's field shown in a column, and the column of a field (-1 when hidden or absent).
    int CampoDaColuna(int coluna) const;
    int ColunaDoCampo(int campo) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The table's current row moved (position in its current order; -1 none).
    void linhaAtualMudou(int posicao);
    // Browse / edit / insert changed.
    void estadoMudou();

private:
    void TabelaAvisa(Tabela& tabela, const AvisoTabela& aviso) override;
    void TabelaDestruida(Tabela& tabela) override;
    void LeEstrutura();

    Tabela* t_ = nullptr;
    std::vector<int> colunas_; // visible fields, in table order
    int linhas_ = 0;           // rows as the view last heard of them
};

} // namespace brenvo::gui
