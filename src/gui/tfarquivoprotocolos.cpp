/*
 * A dialog over the archive of protocols. CarregaArquivoProtocolos loads the filter state e_, and
 * core functions change it. After each change, Espelha copies e_ into the two combo boxes, the
 * grid, the empty label and the buttons' enabled states. espelhando_ stays set while Espelha runs,
 * so the signals raised by setting the widgets are not fed back into e_. The buttons and a
 * double-click call core functions through ExecutaEvento; Reimprime gets a page from the core and
 * opens its print preview.
 */
#include "tfarquivoprotocolos.h"

#include "app/janela_principal.h"
#include "interacao_qt.h"
#include "previsao_protocolo.h"
#include "sistema/sistema.h"
#include "util/arquivos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brenvo::gui {

namespace {

// The items are rebuilt only when their texts differ, and the index is set only when it differs,
// so mirroring an unchanged state leaves the box alone.
void EspelhaOpcoes(QComboBox* caixa, const QList<OpcaoFiltroArquivo>& opcoes, int indice) {
    QStringList textos;
    for (const OpcaoFiltroArquivo& o : opcoes)
        textos << o.texto;
    QStringList atuais;
    for (int i = 0; i < caixa->count(); ++i)
        atuais << caixa->itemText(i);
    if (atuais != textos) {
        caixa->clear();
        caixa->addItems(textos);
    }
    if (caixa->currentIndex() != indice) caixa->setCurrentIndex(indice);
}

} // namespace

TfArquivoProtocolos::TfArquivoProtocolos(Sistema& s, std::function<void(const QString&)> abreVisualizador,
                                         QWidget* parent)
    : QDialog(parent), s_(s), abreVisualizador_(std::move(abreVisualizador)) {
    setObjectName(QStringLiteral("fArquivoProtocolos"));
    setWindowTitle(QStringLiteral("Arquivo de protocolos"));
    // Marks the dialog as one of the program's own windows.
    MarcaJanelaDoPrograma(this);
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);

    auto* filtros = new QFormLayout();
    cbDeclarante_ = new QComboBox(this);
    cbDeclarante_->setObjectName(QStringLiteral("cbDeclarante"));
    cbDeclarante_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filtros->addRow(QStringLiteral("Declarante:"), cbDeclarante_);
    cbPeriodo_ = new QComboBox(this);
    cbPeriodo_->setObjectName(QStringLiteral("cbPeriodo"));
    cbPeriodo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filtros->addRow(QStringLiteral("Período:"), cbPeriodo_);
    layout->addLayout(filtros);

    grade_ = new QTableWidget(0, 6, this);
    grade_->setObjectName(QStringLiteral("GradeArquivo"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("IE"), QStringLiteral("Declarante"),
                                       QStringLiteral("Período"), QStringLiteral("Nº do protocolo"),
                                       QStringLiteral("Mídia"), QStringLiteral("PDF")});
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->setVisible(false);
    grade_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grade_, 1);

    lblVazio_ = new QLabel(kTextoArquivoVazio, this);
    lblVazio_->setObjectName(QStringLiteral("lblVazio"));
    layout->addWidget(lblVazio_);

    auto* botoes = new QHBoxLayout();
    btAbrirMidia_ = new QPushButton(QStringLiteral("Abrir mídia"), this);
    btAbrirMidia_->setObjectName(QStringLiteral("btAbrirMidia"));
    btAbrirPdf_ = new QPushButton(QStringLiteral("Abrir protocolo (PDF)"), this);
    btAbrirPdf_->setObjectName(QStringLiteral("btAbrirPdf"));
    btReimprimir_ = new QPushButton(QStringLiteral("Reimprimir protocolo"), this);
    btReimprimir_->setObjectName(QStringLiteral("btReimprimir"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btFechar"));
    for (QPushButton* b : {btAbrirMidia_, btAbrirPdf_, btReimprimir_, fechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // The stretch goes before Fechar, pushing it to the right end.
    botoes->insertStretch(3);
    layout->addLayout(botoes);

    connect(cbDeclarante_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Ignored while Espelha is setting the box, so mirroring does not re-enter the core.
        if (espelhando_) return;
        EscolheDeclaranteArquivo(e_, i);
        Espelha();
    });
    connect(cbPeriodo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (espelhando_) return;
        EscolhePeriodoArquivo(e_, i);
        Espelha();
    });
    // Only the new current row is taken from the signal; Qt drops the remaining arguments.
    connect(grade_, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (espelhando_) return;
        SelecionaLinhaArquivo(e_, linha);
        Espelha();
    });
    // A double-click also selects the row in e_ before opening its media, so the media opened is
    // the one under the cursor.
    connect(grade_, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        SelecionaLinhaArquivo(e_, linha);
        AbreMidia();
    });
    connect(btAbrirMidia_, &QPushButton::clicked, this, &TfArquivoProtocolos::AbreMidia);
    connect(btAbrirPdf_, &QPushButton::clicked, this, &TfArquivoProtocolos::AbrePdf);
    connect(btReimprimir_, &QPushButton::clicked, this, &TfArquivoProtocolos::Reimprime);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // If loading fails, the error is shown and Espelha mirrors whatever e_ holds, so the dialog
    // still opens.
    ExecutaEvento(s_.ui, [this] { CarregaArquivoProtocolos(s_, e_); });
    Espelha();
}

void TfArquivoProtocolos::Espelha() {
    espelhando_ = true;
    EspelhaOpcoes(cbDeclarante_, e_.declarantes, e_.indiceDeclarante);
    EspelhaOpcoes(cbPeriodo_, e_.periodos, e_.indicePeriodo);
    // The rows change only with a filter, which also clears the selection.
    if (grade_->rowCount() != e_.linhas.size() || e_.linhaSelecionada < 0) {
        // The whole grid is rebuilt when the row count differs or nothing is selected; otherwise
        // only the selection is updated below.
        grade_->clearContents();
        grade_->setRowCount(int(e_.linhas.size()));
        for (int i = 0; i < e_.linhas.size(); ++i) {
            const LinhaArquivoProtocolo& l = e_.linhas[i];
            const QStringList celulas{l.item.ie, l.nomeDeclarante, l.periodo, l.numero, l.midia, l.protocolo};
            for (int c = 0; c < celulas.size(); ++c)
                grade_->setItem(i, c, new QTableWidgetItem(celulas[c]));
        }
        grade_->resizeColumnsToContents();
    }
    if (e_.linhaSelecionada < 0) {
        // Clearing the current cell raises currentCellChanged, which is ignored while espelhando_
        // is set.
        grade_->clearSelection();
        grade_->setCurrentCell(-1, -1);
    } else if (grade_->currentRow() != e_.linhaSelecionada)
        grade_->selectRow(e_.linhaSelecionada);
    lblVazio_->setVisible(e_.ArquivoVazio());
    btAbrirMidia_->setEnabled(e_.AbrirMidiaHabilitado());
    btAbrirPdf_->setEnabled(e_.AbrirPdfHabilitado());
    btReimprimir_->setEnabled(e_.ReimprimirHabilitado());
    // Cleared last, after every widget has been set.
    espelhando_ = false;
}

void TfArquivoProtocolos::AbreMidia() {
    ExecutaEvento(s_.ui, [this] { AbreMidiaArquivada(s_, e_, abreVisualizador_); });
}

void TfArquivoProtocolos::AbrePdf() {
    ExecutaEvento(s_.ui, [this] { AbrePdfArquivado(s_, e_); });
}

void TfArquivoProtocolos::Reimprime() {
    // ExecutaEvento stops a failure, so pagina is empty afterwards and no preview opens.
    std::optional<PaginaRelatorio> pagina;
    ExecutaEvento(s_.ui, [&] {
        pagina = ReimprimeProtocoloArquivado(s_, e_, {RetornaTituloAplicacao(), DominioRede(), s_.Agora()});
    });
    // ui is passed, so the preview also offers saving the page as PDF.
    if (pagina) AbrePrevisaoProtocolo(this, *pagina, &s_.ui);
}

} // namespace brenvo::gui
