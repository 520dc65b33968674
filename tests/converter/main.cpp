// The wizard's tests need a QApplication around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// CTest runs every test in a process of its own, many side by side: each
// process gets a home, settings, profile, cache and temporary folder of its
// own, made before the application object reads any of them, so no test sees
// another's files and none touches the folders of the user running them.
bool give_the_process_its_own_folders(const QTemporaryDir& root) {
    const QDir dir(root.path());
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "home/.config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_RUNTIME_DIR", "runtime"},
                                                           {"TMPDIR", "tmp"}};
    for (const auto& [variable, folder] : folders) {
        if (!dir.mkpath(QString::fromLatin1(folder))) return false;
        qputenv(variable, QFile::encodeName(dir.filePath(QString::fromLatin1(folder))));
    }
    // Qt wants the runtime folder private to its user.
    return QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

int main(int argc, char* argv[]) {
    // CTest sets the offscreen platform for the runs, but not for listing
    // the tests at build time, and a build machine may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    if (!root.isValid() || !give_the_process_its_own_folders(root)) return 1;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrune Tests"));
    QApplication::setApplicationName(QStringLiteral("converter_tests"));
    const QString settings = QDir(root.path()).filePath(QStringLiteral("home/.config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
