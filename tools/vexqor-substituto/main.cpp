// A STAND-IN for the tax office's transmitter "VexQor.exe" (see substituto.h): it writes protocols into
// the media XML files named on its command line and delivers nothing.

#include "substituto.h"

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList caminhos = QCoreApplication::arguments();
    caminhos.removeFirst();
    return brenvo::substituto::Executa(caminhos, QCoreApplication::applicationDirPath(),
                                       QDateTime::currentDateTime(), qEnvironmentVariable("VEXQOR_RECUSAR"),
                                       qEnvironmentVariable("VEXQOR_LOG"));
}
