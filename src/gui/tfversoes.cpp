/*
 * Builds two informational windows. The first is a read-only, maximised history dialog whose HTML
 * starts with a notice paragraph, followed for each `NotaVersao` from `HistoricoVersoes` by a
 * heading and its numbered notes; `Texto` returns what it shows without markup. The second is the
 * "about" message box, shown modally by `MostraSobre`.
 */
#include "tfversoes.h"

#include "app/atualizacao.h"
#include "interacao_qt.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace brenvo::gui {

namespace {

// The text is HTML-escaped so characters such as < or & in notes show literally; `cor` is inserted
// as is. Example: ("x<y", "blue", false) gives `<p style="color:blue;font-size:10pt;">x&lt;y</p>`.
QString Paragrafo(const QString& texto, const char* cor, bool negrito) {
    return QStringLiteral("<p style=\"color:%1;font-size:10pt;%2\">%3</p>")
        .arg(QLatin1String(cor), negrito ? QStringLiteral("font-weight:bold;") : QString(),
             texto.toHtmlEscaped());
}

} // namespace

TfVersoes::TfVersoes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fVersoes"));
    setWindowTitle(QStringLiteral("Histórico da distribuição de versões"));
    MarcaJanelaDoPrograma(this);
    auto* layout = new QVBoxLayout(this);
    memo_ = new QTextEdit(this);
    memo_->setObjectName(QStringLiteral("memoVersoes"));
    memo_->setReadOnly(true);
    memo_->setFont(QFont(QStringLiteral("Courier New"), 10));
    QString html = Paragrafo(
        QStringLiteral("I m p o r t a n t e: a atualização automática da versão pode falhar por restrições "
                       "locais (firewall, antivírus ou bloqueios de segurança da rede). Nesse caso, encerre "
                       "este aplicativo e instale a nova versão pelo instalador disponível na página da "
                       "QOR-ZQ."),
        "red", true);
    for (const NotaVersao& v : HistoricoVersoes()) {
        html += Paragrafo(QStringLiteral("Versão: ") + v.versao + QStringLiteral(" - (ß) ") + v.data, "red",
                          true);
        // Notes are numbered from 1: three notes become "1. ", "2. " and "3. ".
        for (int i = 0; i < v.notas.size(); ++i)
            html += Paragrafo(QString::number(i + 1) + QStringLiteral(". ") + v.notas[i], "blue", false);
    }
    memo_->setHtml(html);
    layout->addWidget(memo_);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString TfVersoes::Texto() const {
    // Returns the shown text with the markup stripped.
    return memo_->toPlainText();
}

void MostraSobre(QWidget* parent) {
    QMessageBox caixa(QMessageBox::Information, QStringLiteral("Sobre o programa"), TextoSobre(),
                      QMessageBox::Ok, parent);
    // Plain text makes `TextoSobre` show literally instead of being read as rich text.
    caixa.setTextFormat(Qt::PlainText);
    MarcaJanelaDoPrograma(&caixa);
    caixa.exec();
}

} // namespace brenvo::gui
