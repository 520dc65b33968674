// The wizard's entry: one window, then the event loop until it is closed.
#include <QApplication>

#include "converter/converter_app.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrune::ConverterApp window(kestrune::native_dialogs());
    window.show();
    return app.exec();
}
