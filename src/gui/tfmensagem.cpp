/*
 * Builds the announcement dialog and the desktop hooks that the online services use.
 * GanchosDesktop fills a GanchosRede with two lambdas: one opens a path or an address through the
 * shell, and one puts text on the system clipboard. TfMensagem copies the announcement text from
 * the shared screen state once, when it is constructed. The footer link runs AbreLinkComunicado
 * inside ExecutaEvento, and each click gets a fresh set of these hooks.
 */
#include "tfmensagem.h"

#include "interacao_qt.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "base/versao.h"

namespace brenvo::gui {

GanchosRede GanchosDesktop() {
    GanchosRede g;
    g.abreNoSistema = [](const QString& alvo) {
        // A path that exists on disk becomes a file URL, so the shell opens it as a local
        // document. Any other text, such as a web address, is parsed as a URL as written. A path
        // to a file that does not exist is therefore treated as a plain URL.
        const QUrl url = QFileInfo::exists(alvo) ? QUrl::fromLocalFile(alvo) : QUrl(alvo);
        return QDesktopServices::openUrl(url);
    };
    g.copiaAreaTransferencia = [](const QString& texto) { QGuiApplication::clipboard()->setText(texto); };
    return g;
}

TfMensagem::TfMensagem(Sistema& sistema, QWidget* parent) : QDialog(parent), s_(sistema) {
    setObjectName(QStringLiteral("fMensagem"));
    setWindowTitle(QStringLiteral("Mensagem"));
    MarcaJanelaDoPrograma(this);
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    memo_ = new QTextEdit(this);
    memo_->setObjectName(QStringLiteral("memoMensagem"));
    memo_->setReadOnly(true);
    memo_->setAcceptRichText(false);
    memo_->setFont(QFont(QStringLiteral("Tahoma"), 10));
    QPalette p = memo_->palette();
    p.setColor(QPalette::Text, Qt::blue);
    memo_->setPalette(p);
    // Announcements are plain text: never markup, never links.
    memo_->setPlainText(s_.tela.textoComunicado);
    layout->addWidget(memo_);

    auto* rodape = new QHBoxLayout();
    rodape->addWidget(new QLabel(QStringLiteral("Versão: ") + VersaoAtual(), this));
    rodape->addStretch();
    // The href is never read. The handler ignores the activated link, and AbreLinkComunicado alone
    // chooses where to go.
    link_ = new QLabel(QStringLiteral("<a href=\"#\">Aplicativo: instalador e manual</a>"), this);
    link_->setObjectName(QStringLiteral("lblLinkAplicativo"));
    link_->setTextFormat(Qt::RichText);
    connect(link_, &QLabel::linkActivated, this,
            [this] { ExecutaEvento(s_.ui, [this] { AbreLinkComunicado(s_, GanchosDesktop()); }); });
    rodape->addWidget(link_);
    layout->addLayout(rodape);
}

// Returns what the box shows, which is the announcement text as it stood when the dialog was
// built.
QString TfMensagem::Texto() const {
    return memo_->toPlainText();
}

} // namespace brenvo::gui
