// Brenvo, the desktop program.

#include "app/ambiente.h"
#include "app/inicializacao.h"
#include "app/sistema.h"
#include "interacao_qt.h"
#include "tfprincipal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>

using namespace brenvo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    // One instance per executable name.
    const QString nomeExecutavel = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const Ambiente ambiente = Ambiente::DoProcesso();
    bool outra = false;
    auto trava = TravaInstanciaUnica(nomeExecutavel, ambiente, &outra);
    if (outra) {
        QMessageBox::information(nullptr, QStringLiteral("Brenvo"), MensagemInstanciaExistente(nomeExecutavel));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Brenvo"));

    // The program takes no arguments but --pasta: this platform's program folder is seldom writable.
    QCommandLineParser parser;
    const QCommandLineOption optPasta(QStringLiteral("pasta"), QStringLiteral("pasta de trabalho"), QStringLiteral("DIR"));
    parser.addOption(optPasta);
    parser.parse(QCoreApplication::arguments());

    gui::InteracaoQt ui;
    Sistema sistema(ui, RetornaDirCorrente(QCoreApplication::applicationDirPath(), parser.value(optPasta), ambiente),
                    ambiente);
    gui::TfPrincipal principal(sistema);
    principal.show();
    return app.exec();
}
