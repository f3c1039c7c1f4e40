/*
 * A modal dialog for picking a source file by format, year and month, whose choices live in `sel_`
 * while the widgets only display them. Every widget signal goes through `Evento`, which runs the
 * core call inside `ExecutaEvento`, rewrites all widgets from `sel_.estado` with `EspelhaEstado`
 * and then calls `aoAlterarJanelaPrincipal` when it is set. While `EspelhaEstado` writes the
 * widgets, `espelhando_` is set, so any signal those writes raise is dropped instead of fed back
 * to the core. `showEvent` runs the opening once the dialog is on screen. `done` runs the
 * confirmation and the closing before the dialog really closes, and `Executa` copies the state out
 * only on acceptance.
 */
#include "tfselecionaarquivofonte.h"

#include "app/atualizacao.h"

#include "import/nome_arquivo_fonte.h"
#include "interacao_qt.h"
#include "tfmensagem.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace brenvo::gui {

namespace {

// Writes the text only when it differs, so mirroring after every event with an unchanged value
// leaves the label untouched.
void DefineTexto(QLabel* l, const QString& texto) {
    if (l->text() != texto) l->setText(texto);
}

} // namespace

// The file list: a move of the selection from the keyboard counts as a click on the entry reached.
class ListaArquivosFonte : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

Q_SIGNALS:
    // Carries the new current row after a key moved it; the dialog sends it to the same
    // `ClicaArquivo` call as a mouse click.
    void linhaEscolhida(int linha);

protected:
    void keyPressEvent(QKeyEvent* evento) override {
        // The row is taken before the base class moves it, so a key that leaves the row where it
        // was emits nothing. For example, Down on row 3 emits 4, Down on the last row emits
        // nothing, and any key on an empty list, where the row stays -1, emits nothing either.
        const int antes = currentRow();
        QListWidget::keyPressEvent(evento);
        if (currentRow() >= 0 && currentRow() != antes) Q_EMIT linhaEscolhida(currentRow());
    }
};

template <class F> void TfSelecionaArquivoFonte::Evento(F&& f) {
    // Signals that `EspelhaEstado`'s own widget writes raise arrive here with `espelhando_` set
    // and are ignored, so mirroring never calls back into the core.
    if (espelhando_) return;
    ExecutaEvento(s_.ui, f);
    // Mirroring after every call makes whatever the core changed (lists, messages, the state of
    // Confirmar) show at once.
    EspelhaEstado();
    if (aoAlterarJanelaPrincipal) aoAlterarJanelaPrincipal();
}

// `s_` is declared before `sel_`, so the reference is bound before `sel_` is built from the same
// system; the hooks are moved into `sel_`. The widgets are laid out top to bottom: banner, filter
// bar, file stack, status line, button bar.
TfSelecionaArquivoFonte::TfSelecionaArquivoFonte(Sistema& sistema, GanchosSelecaoArquivoFonte ganchos,
                                                 QWidget* parent)
    : QDialog(parent), s_(sistema), sel_(sistema, std::move(ganchos)) {
    setObjectName(QStringLiteral("fSelecionaArquivoFonte"));
    MarcaJanelaDoPrograma(this);
    setModal(true);
    setFixedSize(900, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    lblBanner_ = new QLabel(this);
    lblBanner_->setObjectName(QStringLiteral("lblBanner"));
    QFont negrito = lblBanner_->font();
    negrito.setBold(true);
    // The banner font is a quarter larger than the default, e.g. 9 pt becomes 11.25 pt.
    negrito.setPointSizeF(negrito.pointSizeF() * 1.25);
    lblBanner_->setFont(negrito);
    lblBanner_->setAutoFillBackground(true);
    lblBanner_->setStyleSheet(QStringLiteral("background-color: #1f3f6f; color: white; padding: 6px;"));
    layout->addWidget(lblBanner_);

    // Filter bar: format, year, month.
    auto* filtro = new QHBoxLayout();
    filtro->setSpacing(4);
    auto* gbFormato = new QGroupBox(QStringLiteral("Opções de Formato:"), this);
    gbFormato->setObjectName(QStringLiteral("rgFormato"));
    auto* lf = new QHBoxLayout(gbFormato);
    lf->setContentsMargins(4, 4, 4, 4);
    rgFormato_ = new QButtonGroup(this);
    for (int i = 0; i < kItensFormato.size(); ++i) {
        auto* item = new QRadioButton(kItensFormato[i], gbFormato);
        // A button's id is its index in `kItensFormato`, so `idClicked` hands that index straight
        // to `AlteraFormato`, and `EspelhaEstado` finds the button again by `indiceFormato`.
        rgFormato_->addButton(item, i);
        lf->addWidget(item);
    }
    // `idClicked` follows user clicks, not `setChecked`, so the checks `EspelhaEstado` makes do
    // not come back here.
    connect(rgFormato_, &QButtonGroup::idClicked, this,
            [this](int i) { Evento([this, i] { sel_.AlteraFormato(i); }); });
    // The example source files, as on the main window's import button.
    gbFormato->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each action downloads example i; it goes through `Evento` like any other choice, so the
    // widgets are mirrored afterwards.
    for (int i = 0; i < kItensExemplos.size(); ++i) {
        auto* exemplo = new QAction(kItensExemplos[i], gbFormato);
        connect(exemplo, &QAction::triggered, this,
                [this, i] { Evento([this, i] { BaixaExemplo(s_, i, GanchosDesktop()); }); });
        gbFormato->addAction(exemplo);
    }
    filtro->addWidget(gbFormato);

    auto* gbAno = new QGroupBox(QStringLiteral("Ano:"), this);
    auto* la = new QHBoxLayout(gbAno);
    la->setContentsMargins(4, 4, 4, 4);
    cbAno_ = new QComboBox(gbAno);
    cbAno_->setObjectName(QStringLiteral("cbAno"));
    cbAno_->setToolTip(QStringLiteral("Parâmetro para seleção de ano"));
    cbAno_->setMinimumContentsLength(5);
    // `activated` fires only on a user choice, not when `EspelhaEstado` sets the index.
    connect(cbAno_, &QComboBox::activated, this, [this](int i) { Evento([this, i] { sel_.AlteraAno(i); }); });
    la->addWidget(cbAno_);
    filtro->addWidget(gbAno);

    auto* gbMes = new QGroupBox(QStringLiteral("Mês:"), this);
    gbMes->setObjectName(QStringLiteral("rgMes"));
    auto* lm = new QGridLayout(gbMes);
    // Twelve columns in what the dialog's width leaves.
    lm->setContentsMargins(4, 4, 4, 4);
    lm->setHorizontalSpacing(0);
    rgMes_ = new QButtonGroup(this);
    for (int i = 0; i < kItensMes.size(); ++i) {
        auto* item = new QRadioButton(kItensMes[i], gbMes);
        rgMes_->addButton(item, i);
        // Id i is the month index, placed in column i of a single row.
        lm->addWidget(item, 0, i);
    }
    connect(rgMes_, &QButtonGroup::idClicked, this,
            [this](int i) { Evento([this, i] { sel_.AlteraMes(i); }); });
    // Stretch factor 1 gives the month box the width left over by the other two boxes.
    filtro->addWidget(gbMes, 1);
    layout->addLayout(filtro);

    // The file list, and the message in its place when it is empty.
    auto* gbArquivos = new QGroupBox(QStringLiteral("Arquivos disponíveis:"), this);
    gbArquivos->setObjectName(QStringLiteral("gbArquivos"));
    auto* lq = new QVBoxLayout(gbArquivos);
    pilhaArquivos_ = new QStackedWidget(gbArquivos);
    pilhaArquivos_->setObjectName(QStringLiteral("pilhaArquivos"));
    // Kept as `ListaArquivosFonte` so its key signal can be connected below; the member holds it
    // as a plain `QListWidget`.
    auto* lista = new ListaArquivosFonte(pilhaArquivos_);
    lbArquivosFontes_ = lista;
    lbArquivosFontes_->setObjectName(QStringLiteral("lbArquivosFontes"));
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lbArquivosFontes_->setFont(fixa);
    lbArquivosFontes_->setContextMenuPolicy(Qt::CustomContextMenu);
    pmArquivos_ = new QMenu(this);
    auto* abrir = pmArquivos_->addAction(QStringLiteral("Abrir o arquivo selecionado"));
    abrir->setObjectName(QStringLiteral("acAbrirArquivoSelecionado"));
    connect(abrir, &QAction::triggered, this, [this] {
        Evento([this] {
            // The opener passed to the core returns `openUrl`'s result for the selected file's
            // local path.
            sel_.AbreArquivoSelecionado([](const QString& caminho) {
                return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
            });
        });
    });
    connect(lbArquivosFontes_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmArquivos_->exec(lbArquivosFontes_->viewport()->mapToGlobal(p)); });
    connect(lbArquivosFontes_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Mouse clicks and key moves both end in `ClicaArquivo` with the row number.
        const int linha = lbArquivosFontes_->row(item);
        Evento([this, linha] { sel_.ClicaArquivo(linha); });
    });
    connect(lista, &ListaArquivosFonte::linhaEscolhida, this,
            [this](int linha) { Evento([this, linha] { sel_.ClicaArquivo(linha); }); });
    // The stack holds the list and the message label; `EspelhaEstado` picks which one shows with
    // `setCurrentWidget`.
    pilhaArquivos_->addWidget(lbArquivosFontes_);
    lblMensagem_ = new QLabel(pilhaArquivos_);
    lblMensagem_->setObjectName(QStringLiteral("lblMensagemArquivos"));
    lblMensagem_->setWordWrap(true);
    lblMensagem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message can be selected with the mouse and copied, but not edited.
    lblMensagem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMensagem_->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    pilhaArquivos_->addWidget(lblMensagem_);
    lq->addWidget(pilhaArquivos_);
    layout->addWidget(gbArquivos, 1);

    stStatus_ = new QLabel(this);
    stStatus_->setObjectName(QStringLiteral("stStatus"));
    stStatus_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(stStatus_);

    auto* barra = new QHBoxLayout();
    cbTodosArquivos_ =
        new QCheckBox(QStringLiteral("Todos arquivos disponíveis da IE e modo selecionados"), this);
    cbTodosArquivos_->setObjectName(QStringLiteral("cbTodosArquivos"));
    connect(cbTodosArquivos_, &QCheckBox::clicked, this,
            [this](bool marcado) { Evento([this, marcado] { sel_.AlteraTodosArquivos(marcado); }); });
    barra->addWidget(cbTodosArquivos_);
    cbDigitacaoDireta_ =
        new QCheckBox(QStringLiteral("Opção de digitação direta para o período selecionado"), this);
    cbDigitacaoDireta_->setObjectName(QStringLiteral("cbDigitacaoDireta"));
    // The box stays hidden and disabled; `EspelhaEstado` still copies `digitacaoDireta` into it.
    cbDigitacaoDireta_->setVisible(false);
    cbDigitacaoDireta_->setEnabled(false);
    barra->addStretch();
    btnConfirmar_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Confirmar"), this);
    btnConfirmar_->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar_->setToolTip(QStringLiteral("Confirma os parâmetros selecionados"));
    // Enter confirms. Cancelar and ? turn autoDefault off so that focusing them does not take the
    // Enter key away from Confirmar.
    btnConfirmar_->setDefault(true);
    // `accept` goes through the overridden `done`, where the core may refuse the confirmation.
    connect(btnConfirmar_, &QPushButton::clicked, this, &QDialog::accept);
    barra->addWidget(btnConfirmar_);
    btnCancelar_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Cancelar"), this);
    btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar_->setToolTip(QStringLiteral("Ignora e volta à tela anterior"));
    btnCancelar_->setAutoDefault(false);
    connect(btnCancelar_, &QPushButton::clicked, this, &QDialog::reject);
    barra->addWidget(btnCancelar_);
    btnAjuda_ = new QPushButton(QStringLiteral("?"), this);
    // The width is set to the button's height, so the button is square.
    btnAjuda_->setFixedWidth(btnAjuda_->sizeHint().height());
    btnAjuda_->setObjectName(QStringLiteral("btnAjuda"));
    btnAjuda_->setToolTip(QStringLiteral("Ajuda específica deste formulário"));
    btnAjuda_->setAutoDefault(false);
    connect(btnAjuda_, &QPushButton::clicked, this, [this] {
        Evento([this] { CarregaAjuda(s_, QStringLiteral("fSelecionaArquivoFonte.pdf"), GanchosDesktop()); });
    });
    barra->addWidget(btnAjuda_);
    layout->addLayout(barra);
}

bool TfSelecionaArquivoFonte::Executa(EstadoSelecaoArquivoFonte& e) {
    // `exec` blocks until `done` really closes the dialog; `e` is left untouched on rejection.
    const bool ok = exec() == QDialog::Accepted;
    if (ok) e = sel_.estado;
    return ok;
}

void TfSelecionaArquivoFonte::Centraliza() {
    // Uses the parent's screen, or the primary screen without a parent; with no screen at all the
    // dialog is not moved.
    const QScreen* tela = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Example: an available area of 1920×1040 at the origin has its centre at (959,519), and the
    // 900×500 rect has its centre at (449,249), so the dialog moves to (510,270).
    if (tela) move(tela->availableGeometry().center() - rect().center());
}

void TfSelecionaArquivoFonte::showEvent(QShowEvent* evento) {
    Centraliza();
    QDialog::showEvent(evento);
    // The opening; it needs the dialog on screen, as the messages it may show do.
    arquivosMostrados_.clear();
    Evento([this] { sel_.Abre(); });
}

void TfSelecionaArquivoFonte::done(int resultado) {
    // While the core is not active there is nothing to confirm or close, so the dialog closes at
    // once.
    if (!sel_.estado.ativo) {
        QDialog::done(resultado);
        return;
    }
    if (resultado == QDialog::Accepted) {
        bool ok = false;
        // The lambda runs synchronously inside `Evento`, so `ok` holds `Confirma`'s answer on the
        // next line; a refused confirmation keeps the dialog open.
        Evento([this, &ok] { ok = sel_.Confirma(); });
        if (!ok) return;
    }
    // Cancelar, Escape and an accepted confirmation all run the core's closing before the widget
    // is closed.
    Evento([this] { sel_.Fecha(); });
    QDialog::done(resultado);
}

// Copies the whole state onto the widgets in one pass; signal blockers guard each connected widget
// while it is written.
void TfSelecionaArquivoFonte::EspelhaEstado() {
    if (espelhando_) return;
    espelhando_ = true;
    const EstadoSelecaoArquivoFonte& e = sel_.estado;
    if (windowTitle() != e.caption) setWindowTitle(e.caption);
    DefineTexto(lblBanner_, e.banner);
    {
        const QSignalBlocker b(rgFormato_);
        // `button` returns null for an index with no button, e.g. -1, and then the previous check
        // stays.
        if (QAbstractButton* r = rgFormato_->button(e.indiceFormato)) r->setChecked(true);
    }
    {
        const QSignalBlocker b(cbAno_);
        QStringList itens;
        for (int i = 0; i < cbAno_->count(); ++i)
            itens << cbAno_->itemText(i);
        // The combo is rebuilt only when its items differ from `itensAno`, compared text by text.
        if (itens != e.itensAno) {
            cbAno_->clear();
            cbAno_->addItems(e.itensAno);
        }
        // An index of -1 leaves the combo showing no year.
        cbAno_->setCurrentIndex(e.indiceAno);
    }
    {
        // An option group may have no item checked.
        const QSignalBlocker b(rgMes_);
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // every month is set. With `indiceMes` -1, all twelve end unchecked.
        rgMes_->setExclusive(false);
        for (QAbstractButton* r : rgMes_->buttons())
            r->setChecked(rgMes_->id(r) == e.indiceMes);
        rgMes_->setExclusive(true);
    }
    {
        const QSignalBlocker b(lbArquivosFontes_);
        // The cached copy stands in for reading back every item of the list.
        if (arquivosMostrados_ != e.arquivos) {
            lbArquivosFontes_->clear();
            lbArquivosFontes_->addItems(e.arquivos);
            arquivosMostrados_ = e.arquivos;
        }
        if (lbArquivosFontes_->currentRow() != e.indiceArquivo)
            lbArquivosFontes_->setCurrentRow(e.indiceArquivo);
        // With no file chosen, any highlighted entry is removed as well as the current row.
        if (e.indiceArquivo < 0) lbArquivosFontes_->clearSelection();
    }
    // `MensagemVisivel` decides whether the message label or the file list fills the stack.
    pilhaArquivos_->setCurrentWidget(e.MensagemVisivel() ? static_cast<QWidget*>(lblMensagem_)
                                                         : static_cast<QWidget*>(lbArquivosFontes_));
    DefineTexto(lblMensagem_, e.mensagem.join(QLatin1Char('\n')));
    DefineTexto(stStatus_, e.status);
    {
        const QSignalBlocker b(cbTodosArquivos_);
        cbTodosArquivos_->setChecked(e.todosArquivos);
    }
    // No blocker is needed because no slot is connected to this box.
    cbDigitacaoDireta_->setChecked(e.digitacaoDireta);
    btnConfirmar_->setEnabled(e.confirmarHabilitado);
    espelhando_ = false;
}

} // namespace brenvo::gui

#include "tfselecionaarquivofonte.moc"
