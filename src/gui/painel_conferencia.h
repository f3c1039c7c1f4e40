#pragma once
// The tabs "Conferência" and "Gráficos" of the page "Preparação": the month's check (litre differences
// above the tolerances, the warnings on the month and against the previous month) and its two charts.
// Both show what the core works out; they are refreshed when shown after the month changed, and the
// check again by its button.

#include "app/conferencia.h"
#include "sistema/sistema.h"

#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace brenvo::gui {

class GraficoBarras;

class PainelConferencia : public QWidget {
public:
    PainelConferencia(Sistema& s, QWidget* parent = nullptr);

    // The tolerances from the fields kept in CONFIG.ini, then the month checked and shown.
    void Confere();
    // The month changed (an import): the results shown are dropped and the check runs again when shown.
    void Invalida();

    const ResultadoConferencia& resultado() const { return resultado_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Mostra();

    Sistema& s_;
    QDoubleSpinBox* litros_ = nullptr;
    QDoubleSpinBox* percentual_ = nullptr;
    QDoubleSpinBox* variacao_ = nullptr;
    QPushButton* conferir_ = nullptr;
    QLabel* resumo_ = nullptr;
    QTableWidget* diferencas_ = nullptr;
    QListWidget* avisos_ = nullptr;
    ResultadoConferencia resultado_;
    bool pendente_ = true;
};

class PainelGraficos : public QWidget {
public:
    PainelGraficos(Sistema& s, QWidget* parent = nullptr);

    // The charts drawn again from the working month.
    void Atualiza();
    // The month changed: drawn again now when shown, else when next shown.
    void Invalida();

    GraficoBarras* litrosPorDia() const { return porDia_; }
    GraficoBarras* maioresProdutores() const { return maiores_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    Sistema& s_;
    GraficoBarras* porDia_ = nullptr;
    GraficoBarras* maiores_ = nullptr;
    bool pendente_ = true;
};

} // namespace brenvo::gui
