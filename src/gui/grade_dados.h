#pragma once

#include <QTableView>

namespace brenvo {
class Tabela;
}

namespace brenvo::gui {

class ModeloTabela;

// A data-aware grid over one Tabela: its current cell and the table's current row follow each other,
// each column is as wide as its field's display width, and the cells are painted as the program's
// grids are: black on silver while the table is closed, the current row sky blue and the selected
// cell money green. The grid's own colour (silver while filtered from the menu) is set from outside.
class GradeDados : public QTableView {
    Q_OBJECT
public:
    static const QColor kCorPrata;
    static const QColor kCorLinhaAtual;
    static const QColor kCorCelulaSelecionada;

    explicit GradeDados(QWidget* parent = nullptr);

    void DefineTabela(Tabela* tabela);
    Tabela* tabela() const;
    ModeloTabela* Modelo() const { return modelo_; }

    // The table's field shown in the selected column (-1: none), and its name.
    int CampoSelecionado() const;
    QString NomeCampoSelecionado() const;
    void SelecionaCelula(int linha, int coluna);

    void DefinePrateada(bool prateada);
    bool Prateada() const { return prateada_; }

protected:
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;

private:
    void AoMudarLinhaDaTabela(int posicao);
    void AoReiniciarModelo();

    ModeloTabela* modelo_;
    bool sincronizando_ = false;
    bool prateada_ = false;
    int coluna_ = 0; // the selected column, kept across the model's resets
};

} // namespace brenvo::gui
