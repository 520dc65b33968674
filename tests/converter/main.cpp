// The wizard's tests need a QApplication around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[]) {
    // CTest sets the offscreen platform for the runs, but not for listing
    // the tests at build time, and a build machine may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
