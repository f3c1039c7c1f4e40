#include <QCoreApplication>

#include <gtest/gtest.h>

// The network tests wait in event loops: they need the application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
