#pragma once
// What the wizard keeps between runs — the window's place and size, the
// folders last opened from and saved to — in the platform's settings store
// under the application's and organisation's names.
#include <QString>

class QWidget;

namespace kestrune::remembered {

// The folder of the last accepted load, or empty.
QString open_folder();
void set_open_folder(const QString& folder);

// The folder of the last export, or empty.
QString save_folder();
void set_save_folder(const QString& folder);

// Puts `window` where it was when last closed; nothing when never saved.
void restore_geometry(QWidget* window);
void save_geometry(const QWidget* window);

}  // namespace kestrune::remembered
