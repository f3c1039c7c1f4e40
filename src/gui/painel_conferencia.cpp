/*
 * Builds two panels: the month's check and its charts. PainelConferencia loads the stored
 * tolerances into three spin boxes. A check runs on Conferir, on Invalida while the panel is
 * visible, or on the first show while pending; it saves the tolerances, runs ConfereMes and keeps
 * the result. Mostra then redraws the summary, the differences grid and the warnings list.
 * PainelGraficos redraws its two bar charts in the same lazy way: Invalida sets a pending flag,
 * showEvent acts on it and Atualiza clears it. Every run goes through ExecutaEvento, so a failure
 * is shown and the panel stays.
 */
#include "painel_conferencia.h"

#include "grafico_barras.h"
#include "interacao_qt.h"
#include "sistema/configuracao.h"
#include "util/formatos.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brenvo::gui {

namespace {

// A spin box in Brazilian number format with two decimals, ranging from 0 to maximo, with its unit
// as a suffix and group separators shown.
QDoubleSpinBox* CampoTolerancia(QWidget* pai, const char* nome, const QString& sufixo, double maximo) {
    auto* campo = new QDoubleSpinBox(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    campo->setDecimals(2);
    campo->setRange(0, maximo);
    campo->setSuffix(sufixo);
    campo->setGroupSeparatorShown(true);
    return campo;
}

// Cells are selectable and enabled but not editable; numbers are right-aligned.
QTableWidgetItem* Celula(const QString& texto, bool numero) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Litres are shown with grouping and two decimals, following FormataNumero's pattern.
QString Litros(double v) {
    return FormataNumero(v, QStringLiteral("#,##0.00"));
}

} // namespace

PainelConferencia::PainelConferencia(Sistema& s, QWidget* parent) : QWidget(parent), s_(s) {
    setObjectName(QStringLiteral("tsConferencia"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* tolerancias = new QGroupBox(QStringLiteral("Tolerâncias:"), this);
    auto* lt = new QHBoxLayout(tolerancias);
    // The stored tolerances fill the fields; Confere writes them back at each run.
    const ToleranciasConferencia t = LeToleranciasConferencia(s_);
    litros_ = CampoTolerancia(tolerancias, "edtToleranciaLitros", QStringLiteral(" litros"), 1e9);
    litros_->setValue(t.litros);
    percentual_ = CampoTolerancia(tolerancias, "edtToleranciaPercentual", QStringLiteral(" %"), 1e6);
    percentual_->setValue(t.percentual);
    variacao_ = CampoTolerancia(tolerancias, "edtVariacaoMensal", QStringLiteral(" %"), 1e6);
    variacao_->setValue(t.variacaoMensal);
    auto* formulario = new QFormLayout();
    formulario->addRow(QStringLiteral("Diferença tolerada:"), litros_);
    formulario->addRow(QStringLiteral("e em percentual dos litros das notas:"), percentual_);
    lt->addLayout(formulario);
    auto* formulario2 = new QFormLayout();
    formulario2->addRow(QStringLiteral("Variação mensal tolerada:"), variacao_);
    lt->addLayout(formulario2);
    conferir_ = new QPushButton(QStringLiteral("Conferir"), tolerancias);
    conferir_->setObjectName(QStringLiteral("btnConferir"));
    conferir_->setToolTip(
        QStringLiteral("Confere os litros recebidos de cada produtor contra os das suas notas "
                       "fiscais globais e o mês contra o mês anterior"));
    // Through ExecutaEvento, a failed check is shown in a message instead of leaving the slot.
    connect(conferir_, &QPushButton::clicked, this, [this] { ExecutaEvento(s_.ui, [this] { Confere(); }); });
    lt->addWidget(conferir_);
    lt->addStretch();
    layout->addWidget(tolerancias);

    resumo_ = new QLabel(this);
    resumo_->setObjectName(QStringLiteral("lblResumoConferencia"));
    resumo_->setWordWrap(true);
    resumo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(resumo_);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    diferencas_ = new QTableWidget(0, 6, divisor);
    diferencas_->setObjectName(QStringLiteral("gradeDiferencas"));
    diferencas_->setHorizontalHeaderLabels(
        {QStringLiteral("IE"), QStringLiteral("Produtor"), QStringLiteral("Litros recebidos"),
         QStringLiteral("Litros das notas"), QStringLiteral("Diferença"), QStringLiteral("%")});
    diferencas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    diferencas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    diferencas_->verticalHeader()->setVisible(false);
    diferencas_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    avisos_ = new QListWidget(divisor);
    avisos_->setObjectName(QStringLiteral("lstAvisos"));
    divisor->addWidget(diferencas_);
    divisor->addWidget(avisos_);
    layout->addWidget(divisor, 1);
    // pendente_ starts true, so the first text either asks the user to click Conferir or says that
    // no month is imported.
    Mostra();
}

void PainelConferencia::Invalida() {
    // The old result is dropped first, so Mostra never shows the previous month's differences.
    resultado_ = ResultadoConferencia();
    pendente_ = true;
    Mostra();
    // While hidden, the check waits for showEvent through pendente_.
    if (isVisible()) ExecutaEvento(s_.ui, [this] { Confere(); });
}

void PainelConferencia::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (pendente_) ExecutaEvento(s_.ui, [this] { Confere(); });
}

void PainelConferencia::Confere() {
    // The flag is cleared before anything can throw, so a failed check is not rerun at each show;
    // the button runs it again.
    pendente_ = false;
    // With no imported month there is nothing to check, and Mostra says so.
    if (!s_.Periodo.IniMes.isValid()) {
        Mostra();
        return;
    }
    ToleranciasConferencia t;
    t.litros = litros_->value();
    t.percentual = percentual_->value();
    t.variacaoMensal = variacao_->value();
    // The tolerances are saved before the check, so they are kept even when the check fails.
    GravaToleranciasConferencia(s_, t);
    s_.ui.Status(QStringLiteral("Conferindo o mês. Aguarde.."));
    // The status text is cleared whether the check ends or throws. On a throw, resultado_ and the
    // display stay as they were and the exception goes on to ExecutaEvento.
    try {
        resultado_ = ConfereMes(s_, t);
    } catch (...) {
        s_.ui.Status(QString());
        throw;
    }
    s_.ui.Status(QString());
    Mostra();
}

void PainelConferencia::Mostra() {
    const ResultadoConferencia& r = resultado_;
    // The grid and the list are emptied first, so every early return leaves no stale rows.
    diferencas_->setRowCount(0);
    avisos_->clear();
    if (!s_.Periodo.IniMes.isValid()) {
        resumo_->setText(QStringLiteral("Nenhum mês importado."));
        return;
    }
    if (pendente_) {
        resumo_->setText(QStringLiteral("Clique em Conferir para conferir o mês importado."));
        return;
    }
    // The tolerances quoted are the ones kept in the result, which may differ from what the fields
    // hold now.
    QString resumo =
        QStringLiteral(
            "Período %1: %2 produtor(es) com diferença acima das tolerâncias (%3 litros e %4%); %5 aviso(s).")
            .arg(s_.Periodo.IniMes.toString(QStringLiteral("MM/yyyy")))
            .arg(r.diferencas.size())
            .arg(FormataNumero(r.tolerancias.litros, QStringLiteral("#,##0.##")),
                 FormataNumero(r.tolerancias.percentual, QStringLiteral("#,##0.##")))
            .arg(r.avisos.size());
    // The second line names the previous month's file when one was found, and otherwise shows the
    // core's observation.
    resumo += QLatin1Char('\n') +
              (r.cargaAnterior.isEmpty()
                   ? r.observacao
                   : QStringLiteral("Mês anterior: %1").arg(QFileInfo(r.cargaAnterior).fileName()));
    resumo_->setText(resumo);

    diferencas_->setRowCount(static_cast<int>(r.diferencas.size()));
    for (int i = 0; i < r.diferencas.size(); ++i) {
        const DiferencaLitros& d = r.diferencas[i];
        diferencas_->setItem(i, 0, Celula(d.ie, false));
        diferencas_->setItem(i, 1, Celula(d.nome, false));
        diferencas_->setItem(i, 2, Celula(Litros(d.litrosRecebidos), true));
        diferencas_->setItem(i, 3, Celula(Litros(d.litrosNotas), true));
        diferencas_->setItem(i, 4, Celula(Litros(d.Diferenca()), true));
        // The difference as a percentage of the notes' litres, left blank when the notes have no
        // litres so nothing is divided by zero. For example, a difference of 50 on 1000 litres
        // shows 5,00.
        diferencas_->setItem(
            i, 5,
            Celula(d.litrosNotas > 0 ? Litros(d.Diferenca() * 100.0 / d.litrosNotas) : QString(), true));
    }
    diferencas_->resizeColumnsToContents();
    // An empty result still shows a line saying there are no warnings.
    if (r.avisos.isEmpty()) avisos_->addItem(QStringLiteral("Nenhum aviso."));
    avisos_->addItems(r.avisos);
}

PainelGraficos::PainelGraficos(Sistema& s, QWidget* parent) : QWidget(parent), s_(s) {
    setObjectName(QStringLiteral("tsGraficos"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    porDia_ = new GraficoBarras(GraficoBarras::Orientacao::Vertical, this);
    porDia_->setObjectName(QStringLiteral("graficoLitrosPorDia"));
    maiores_ = new GraficoBarras(GraficoBarras::Orientacao::Horizontal, this);
    maiores_->setObjectName(QStringLiteral("graficoMaioresProdutores"));
    layout->addWidget(porDia_, 3);
    layout->addWidget(maiores_, 2);
}

void PainelGraficos::Atualiza() {
    // Cleared first, so a failed drawing is not retried at each show.
    pendente_ = false;
    porDia_->DefineGrafico(GraficoLitrosPorDia(s_));
    maiores_->DefineGrafico(GraficoMaioresProdutores(s_));
}

void PainelGraficos::Invalida() {
    pendente_ = true;
    // While hidden, the redraw waits for showEvent through pendente_.
    if (isVisible()) ExecutaEvento(s_.ui, [this] { Atualiza(); });
}

void PainelGraficos::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (pendente_) ExecutaEvento(s_.ui, [this] { Atualiza(); });
}

} // namespace brenvo::gui
