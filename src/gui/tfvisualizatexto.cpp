/*
 * A modal read-only text viewer. The constructor builds the fixed-pitch box, its pop-up save item
 * and the Fechar button, and Mostra sets the title and text and then runs the dialog. Each showing
 * resizes the window to 80% of its screen and puts the cursor at the start. Every close goes
 * through done, whether by Fechar or another route. It empties the box and restores the caption,
 * so no text or title carries over to the next Mostra.
 */
#include "tfvisualizatexto.h"

#include "export/visualiza_texto.h"
#include "interacao_qt.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace brenvo::gui {

namespace {

const QString kLegenda = QStringLiteral("Visualização Texto");

} // namespace

TfVisualizaTexto::TfVisualizaTexto(Sistema& sistema, QWidget* parent) : QDialog(parent), s_(sistema) {
    setObjectName(QStringLiteral("fVisualizaTexto"));
    setWindowTitle(kLegenda);
    MarcaJanelaDoPrograma(this);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("mmTexto"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    // Courier New may be absent. When the font matched is not fixed-pitch, the system's fixed font
    // is used instead, so columns of the text stay aligned.
    if (!QFontInfo(fonte).fixedPitch()) fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memo_->setFont(fonte);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* salvar = new QAction(QStringLiteral("Salvar este conteúdo em um arquivo-texto"), this);
    salvar->setObjectName(QStringLiteral("acSalvarTexto"));
    connect(salvar, &QAction::triggered, this, [this] { SalvaConteudo(); });
    // The menu is built on each request around the one shared action. The point comes in viewport
    // coordinates, hence the mapping through the viewport, and exec blocks until an item is chosen
    // or the menu is dismissed.
    connect(memo_, &QWidget::customContextMenuRequested, this, [this, salvar](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(salvar);
        menu.exec(memo_->viewport()->mapToGlobal(p));
    });

    btnFechar_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar_->setObjectName(QStringLiteral("btnFechar"));
    // Not auto-default, so the button does not become the dialog's default when it takes focus.
    btnFechar_->setAutoDefault(false);
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::accept);

    auto* rodape = new QHBoxLayout();
    rodape->addStretch();
    rodape->addWidget(btnFechar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addLayout(rodape);
}

void TfVisualizaTexto::Mostra(const QString& titulo, const QString& texto) {
    setWindowTitle(titulo.isEmpty() ? kLegenda : titulo);
    DefineTexto(texto);
    exec();
}

void TfVisualizaTexto::DefineTexto(const QString& texto) {
    memo_->setPlainText(texto);
}

QString TfVisualizaTexto::Texto() const {
    return memo_->toPlainText();
}

bool TfVisualizaTexto::SalvaConteudo() {
    return SalvaTextoVisualizado(s_, Texto());
}

void TfVisualizaTexto::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (QScreen* tela = screen()) {
        const QRect area = tela->geometry();
        // For example, a 1920x1080 screen gives a 1536x864 window, which the next line then
        // centres on that screen.
        resize(area.width() * 8 / 10, area.height() * 8 / 10);
        move(area.center() - rect().center());
    }
    memo_->moveCursor(QTextCursor::Start);
    memo_->setFocus();
}

void TfVisualizaTexto::done(int resultado) {
    // Clearing on every close path releases a possibly long text as soon as the window goes away.
    memo_->clear();
    setWindowTitle(kLegenda);
    QDialog::done(resultado);
}

} // namespace brenvo::gui
