/*
 * Masks the personal data a window shows. Edit boxes whose object name contains "CPF" go through
 * the core's CPF masking, and the grid's table goes through MascaraGrade. Every plain and rich
 * text box is then masked line by line through MascaraLinhasMemo, each with its own limit. While
 * its document is edited, each text box is made writable by a scoped guard.
 */
#include "mascara_tela.h"

#include "app/embaralhamento.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace brenvo::gui {

namespace {

// Restores a box's read-only flag however its masking ends.
template <class Caixa> class Gravavel {
public:
    // Keeps the box's read-only flag and clears it so the document edits below are accepted. The
    // destructor puts the flag back, also when masking throws.
    explicit Gravavel(Caixa* c) : c_(c), somenteLeitura_(c->isReadOnly()) { c_->setReadOnly(false); }
    ~Gravavel() { c_->setReadOnly(somenteLeitura_); }
    Gravavel(const Gravavel&) = delete;
    Gravavel& operator=(const Gravavel&) = delete;

private:
    Caixa* c_;
    bool somenteLeitura_;
};

// A document's lines, each put back in place (keeping the block's formats) when masking changed it.
void MascaraDocumento(QTextDocument* doc, int limite) {
    QStringList linhas;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        linhas << b.text();
    const QStringList mascaradas = MascaraLinhasMemo(linhas, limite);
    int i = 0;
    // Only changed lines are rewritten, each by selecting from the block's start to its end so the
    // block's format stays. The loop stops at the shorter of the block count and the masked line
    // count.
    for (QTextBlock b = doc->begin(); b.isValid() && i < mascaradas.size(); b = b.next(), ++i) {
        if (mascaradas[i] == linhas[i]) continue;
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(mascaradas[i]);
    }
}

} // namespace

void EmbaralhaTexto(Sistema& s, QWidget* janela, Tabela* tabelaGrade) {
    if (!janela) return;
    for (QLineEdit* caixa : janela->findChildren<QLineEdit*>()) {
        if (!caixa->objectName().contains(QStringLiteral("CPF"))) continue;
        const QString mascarado = MascaraTexto(caixa->text(), ConjuntoMascara::Cpf);
        // A box whose text masking leaves unchanged is not written to.
        if (mascarado != caixa->text()) caixa->setText(mascarado);
    }
    MascaraGrade(s, tabelaGrade);
    for (QPlainTextEdit* memo : janela->findChildren<QPlainTextEdit*>()) {
        const Gravavel<QPlainTextEdit> g(memo);
        // Memo boxes pass 0 as the limit and rich-text boxes pass kLimiteMascaraTextoRico;
        // MascaraLinhasMemo decides what the limit does.
        MascaraDocumento(memo->document(), 0);
    }
    for (QTextEdit* rico : janela->findChildren<QTextEdit*>()) {
        const Gravavel<QTextEdit> g(rico);
        MascaraDocumento(rico->document(), kLimiteMascaraTextoRico);
    }
}

} // namespace brenvo::gui
