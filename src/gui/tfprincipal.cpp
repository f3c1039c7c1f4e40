#include "tfprincipal.h"

#include "app/inicializacao.h"
#include "update/versao.h"

#include <QCoreApplication>
#include <QDir>

namespace brenvo::gui {

QString TfPrincipal::TituloAplicacao() { return VersaoAtual() + QStringLiteral(" - ß - Brenvo - QOR-ZQ"); }

QString TfPrincipal::Legenda(const QString& dirCorrente) {
    return TituloAplicacao() + QStringLiteral(" (") + QDir::toNativeSeparators(dirCorrente) + QStringLiteral(")");
}

TfPrincipal::TfPrincipal(Sistema& sistema, QWidget* parent) : QMainWindow(parent), s_(sistema) {
    setMinimumSize(1000, 600);
    QCoreApplication::setApplicationName(TituloAplicacao());
    setWindowTitle(Legenda(s_.DirCorrente));
    CriaDiretorios(s_);
    CarregaModoOperacional(s_);
    AtualizaModoOperacional(s_);
}

} // namespace brenvo::gui
