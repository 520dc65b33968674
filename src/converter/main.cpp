// The wizard's entry: one window, then the event loop until it is closed.
#include <QApplication>

#include "build_info.hpp"
#include "converter/converter_app.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kestrune::APP_TITLE));
    QApplication::setOrganizationName(QStringLiteral("Drevanth LLC"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrune::VERSION));
    // Wayland compositors find the window's icon through the desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kestrune::DESKTOP_FILE_NAME));
    kestrune::ConverterApp window(kestrune::native_dialogs());
    window.show();
    return app.exec();
}
