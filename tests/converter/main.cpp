// The wizard's tests need a QApplication around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    // CTest sets the offscreen platform for the runs, but not for listing
    // the tests at build time, and a build machine may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the wizard remembers goes to a folder of the run's own, never to
    // the settings of the user running the tests.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    QApplication::setOrganizationName(QStringLiteral("Kestrune Tests"));
    QApplication::setApplicationName(QStringLiteral("converter_tests"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // Profiles the wizard saves go to a test folder, never the user's own.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
