/*
 * Each function opens its own QSettings on the same three keys, so what save writes is what
 * folders and restore_geometry find in the next run.
 */
#include "converter/remembered.hpp"

#include <QSettings>
#include <QWidget>

namespace kestrune::remembered {

namespace {

const QString OPEN_FOLDER = QStringLiteral("folders/open");
const QString SAVE_FOLDER = QStringLiteral("folders/save");
const QString GEOMETRY = QStringLiteral("window/geometry");

}  // namespace

Folders folders() {
    QSettings settings;
    return {settings.value(OPEN_FOLDER).toString(), settings.value(SAVE_FOLDER).toString()};
}

void restore_geometry(QWidget* window) {
    // A key never written gives an empty byte array, which leaves the window's default placement
    // alone.
    const QByteArray saved = QSettings().value(GEOMETRY).toByteArray();
    if (!saved.isEmpty()) window->restoreGeometry(saved);
}

void save(const QWidget* window, const Folders& folders) {
    QSettings settings;
    settings.setValue(GEOMETRY, window->saveGeometry());
    settings.setValue(OPEN_FOLDER, folders.open);
    settings.setValue(SAVE_FOLDER, folders.save);
}

}  // namespace kestrune::remembered
