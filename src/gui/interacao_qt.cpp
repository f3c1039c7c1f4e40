#include "interacao_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace brenvo::gui {

void InteracaoQt::Mensagem(const QString& texto, const QString& titulo, Icone icone) {
    QMessageBox caixa(QApplication::activeWindow());
    caixa.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    caixa.setText(texto);
    switch (icone) {
    case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
    case Icone::Aviso: caixa.setIcon(QMessageBox::Warning); break;
    case Icone::Erro: caixa.setIcon(QMessageBox::Critical); break;
    case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
    case Icone::Nenhum: break;
    }
    caixa.exec();
}

bool InteracaoQt::Pergunta(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Question, titulo.isEmpty() ? QApplication::applicationName() : titulo, texto,
                      QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    caixa.setDefaultButton(QMessageBox::No);
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

bool InteracaoQt::PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) {
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo, QLineEdit::Normal, valor, &ok);
    if (ok) valor = r;
    return ok;
}

void InteracaoQt::MostraTexto(const QString& titulo, const QString& texto) { Mensagem(texto, titulo, Icone::Nenhum); }

void InteracaoQt::Status(const QString& texto) {
    if (texto.contains(QStringLiteral("...")))
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

void InteracaoQt::Progresso(qint64, qint64) {}

bool InteracaoQt::EscapePressionado() { return false; }

void InteracaoQt::ProcessaEventos() { QApplication::processEvents(); }

bool InteracaoQt::EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro, QString& caminho) {
    const QString r = salvar ? QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, caminho, filtro)
                             : QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, caminho, filtro);
    if (r.isEmpty()) return false;
    caminho = r;
    return true;
}

} // namespace brenvo::gui
