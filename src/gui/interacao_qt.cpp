/*
 * Implements the program's Interacao with Qt widgets, plus helpers for loading the Qt translations
 * and for marking the program's own windows. Each box is modal and parented to the active window.
 * Status and Progresso write to the label and bar given to DefineJanelaPrincipal, or to a label
 * named stMensagens in the active window. Escape detection shares state: the application-wide
 * event filter sets escape_ only while ProcessaEventos has emLaco_ set, and EscapePressionado
 * reads and clears it. A long loop therefore sees the key only while events are being processed.
 */
#include "interacao_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QUrl>

namespace brenvo::gui {

namespace {

// A dynamic property set on windows that the program marks as its own.
const char* const kPropriedadeJanela = "brenvoJanelaDoPrograma";

QString Titulo(const QString& titulo) {
    // An empty title falls back to the application name.
    return titulo.isEmpty() ? QApplication::applicationName() : titulo;
}

} // namespace

int LarguraParaTitulo(const QWidget& janela) {
    // The frame's caption is drawn by the window manager, often in bold and beside its buttons.
    QFont fonte = janela.font();
    fonte.setBold(true);
    // Bold title width plus an allowance of 160 px; for example, a 200 px title asks for at least
    // 360.
    return QFontMetrics(fonte).horizontalAdvance(janela.windowTitle()) + 160;
}

bool CarregaTraducoesQt(QCoreApplication& app) {
    auto* tradutor = new QTranslator(&app);
    // Loads the Brazilian Portuguese qtbase catalogue from Qt's translations folder. On failure
    // the translator is deleted and false is returned; on success the application owns it.
    if (!tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tradutor;
        return false;
    }
    return QCoreApplication::installTranslator(tradutor);
}

void MarcaJanelaDoPrograma(QWidget* janela) {
    janela->setProperty(kPropriedadeJanela, true);
}

bool EhJanelaDoPrograma(const QWidget* janela) {
    // A null window, or a window that was never marked, answers false.
    return janela && janela->property(kPropriedadeJanela).toBool();
}

InteracaoQt::InteracaoQt() {
    // The filter is installed only if the application object already exists; without it, Escape is
    // never recorded.
    if (qApp) qApp->installEventFilter(this);
}

InteracaoQt::~InteracaoQt() {
    // Undoes a wait cursor that Status left on.
    if (cursorEspera_) QApplication::restoreOverrideCursor();
}

void InteracaoQt::Mensagem(const QString& texto, const QString& titulo, Icone icone) {
    QMessageBox caixa(QApplication::activeWindow());
    caixa.setWindowTitle(Titulo(titulo));
    caixa.setText(texto);
    // A path or a command in a message can be selected and copied.
    caixa.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (icone) {
    case Icone::Informacao:
        caixa.setIcon(QMessageBox::Information);
        break;
    case Icone::Aviso:
        caixa.setIcon(QMessageBox::Warning);
        break;
    case Icone::Erro:
        caixa.setIcon(QMessageBox::Critical);
        break;
    case Icone::Pergunta:
        caixa.setIcon(QMessageBox::Question);
        break;
    case Icone::Nenhum:
        break;
    }
    caixa.exec();
}

bool InteracaoQt::Pergunta(const QString& titulo, const QString& texto) {
    // No is the default and is also the Escape answer, so only an explicit Yes returns true.
    QMessageBox caixa(QMessageBox::Question, Titulo(titulo), texto, QMessageBox::Yes | QMessageBox::No,
                      QApplication::activeWindow());
    caixa.setDefaultButton(QMessageBox::No);
    caixa.setEscapeButton(QMessageBox::No);
    caixa.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return caixa.exec() == QMessageBox::Yes;
}

bool InteracaoQt::PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) {
    QInputDialog caixa(QApplication::activeWindow());
    caixa.setWindowTitle(Titulo(titulo));
    caixa.setLabelText(rotulo);
    // Wide enough for the box's title to show in full.
    caixa.setMinimumWidth(LarguraParaTitulo(caixa));
    caixa.setTextValue(valor);
    // On cancel, valor keeps the value it came in with.
    if (caixa.exec() != QDialog::Accepted) return false;
    valor = caixa.textValue();
    return true;
}

void InteracaoQt::MostraTexto(const QString& titulo, const QString& texto) {
    // The mostraTexto hook is used when one is set; otherwise a plain box without an icon is
    // shown.
    if (mostraTexto)
        mostraTexto(titulo, texto);
    else
        Mensagem(texto, titulo, Icone::Nenhum);
}

QLabel* InteracaoQt::PainelStatusAtivo() const {
    // The label is chosen in this order. With no active window, the main label. Then an
    // stMensagens label in the active window. Then the main label, if the active window is the
    // main window. Otherwise none, and the text is not shown.
    QWidget* ativa = QApplication::activeWindow();
    if (!ativa) return painelPrincipal_;
    if (auto* l = ativa->findChild<QLabel*>(QStringLiteral("stMensagens"))) return l;
    return ativa == (painelPrincipal_ ? painelPrincipal_->window() : nullptr) ? painelPrincipal_.data()
                                                                              : nullptr;
}

void InteracaoQt::Status(const QString& texto) {
    if (QLabel* painel = PainelStatusAtivo()) {
        painel->setText(texto);
        // Painted now: the caller may keep the thread busy for a while.
        if (painel->isVisible()) painel->repaint();
    }
    // Any text containing "..." shows the wait cursor until a text without it arrives. The flag
    // keeps the override cursor from being pushed twice.
    const bool espera = texto.contains(QStringLiteral("..."));
    if (espera && !cursorEspera_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorEspera_ = true;
    } else if (!espera && cursorEspera_) {
        QApplication::restoreOverrideCursor();
        cursorEspera_ = false;
    }
}

void InteracaoQt::Progresso(qint64 posicao, qint64 maximo) {
    if (!progresso_) return;
    // QProgressBar holds ints: large counts are scaled to a thousandth.
    if (maximo > INT_MAX) {
        // For example, a maximum of 5,000,000,000 at position 2,500,000,000 becomes 500 of 1000.
        posicao = maximo ? posicao * 1000 / maximo : 0;
        maximo = 1000;
    }
    progresso_->setMaximum(static_cast<int>(qMax<qint64>(maximo, 0)));
    progresso_->setValue(static_cast<int>(qBound<qint64>(0, posicao, qMax<qint64>(maximo, 0))));
    // The bar stays hidden while the position is zero.
    progresso_->setVisible(posicao > 0);
}

bool InteracaoQt::EscapePressionado() {
    // A key pressed during the loop is delivered with the pending events, so they are processed first.
    if (!escape_) ProcessaEventosSeDevido();
    const bool r = escape_;
    // Reading consumes the flag, so one press answers only once.
    escape_ = false;
    return r;
}

void InteracaoQt::ProcessaEventos() {
    // The previous flag is restored, so nested calls leave it as they found it.
    const bool antes = emLaco_;
    emLaco_ = true;
    QApplication::processEvents();
    emLaco_ = antes;
}

bool InteracaoQt::EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro,
                                 QString& caminho) {
    QFileDialog caixa(QApplication::activeWindow(), titulo, caminho, filtro);
    caixa.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    caixa.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A path that was given is preselected.
    if (!caminho.isEmpty()) caixa.selectFile(caminho);
    // On cancel or an empty selection, caminho is left unchanged.
    if (caixa.exec() != QDialog::Accepted || caixa.selectedFiles().isEmpty()) return false;
    caminho = caixa.selectedFiles().constFirst();
    return true;
}

bool InteracaoQt::AbreEndereco(const QString& endereco) {
    return QDesktopServices::openUrl(QUrl(endereco));
}

void InteracaoQt::DefineJanelaPrincipal(QLabel* painelStatus, QProgressBar* progresso) {
    painelPrincipal_ = painelStatus;
    progresso_ = progresso;
    // The bar starts hidden unless it already shows progress.
    if (progresso_) progresso_->setVisible(progresso_->value() > 0);
}

bool InteracaoQt::eventFilter(QObject* objeto, QEvent* evento) {
    // Only a press met while a long loop lets events through counts: an Escape pressed earlier (to close a
    // box, to clear a filter) must not cancel the next loop.
    if (emLaco_ && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape)
        escape_ = true;
    // The event is always passed on, never consumed here.
    return QObject::eventFilter(objeto, evento);
}

} // namespace brenvo::gui
