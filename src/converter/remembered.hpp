#pragma once
// What the wizard keeps between runs — the window's place and size, the
// folders last opened from and saved to — in the platform's settings store
// under the application's and organisation's names. Read at start and
// written once at close, so no work ever waits on the settings file.
#include <QString>

class QWidget;

namespace kestrune::remembered {

struct Folders {
    QString open;  // of the last accepted load, or empty
    QString save;  // of the last export, or empty
};

Folders folders();

// Puts `window` where it was when last closed; nothing when never saved.
void restore_geometry(QWidget* window);

void save(const QWidget* window, const Folders& folders);

}  // namespace kestrune::remembered
