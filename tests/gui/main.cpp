#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    // A box no test answers would wait for ever: after 10 seconds it fails the test and is closed.
    QPointer<QWidget> aberta;
    int segundos = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != aberta) {
            aberta = w;
            segundos = 0;
            return;
        }
        if (!w || ++segundos < 10) return;
        ADD_FAILURE() << "janela modal sem resposta: " << w->windowTitle().toStdString();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    });
    vigia.start(1000);
    return RUN_ALL_TESTS();
}
