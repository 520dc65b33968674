#include "converter/remembered.hpp"

#include <QSettings>
#include <QWidget>

namespace kestrune::remembered {

namespace {

constexpr const char* OPEN_FOLDER = "folders/open";
constexpr const char* SAVE_FOLDER = "folders/save";
constexpr const char* GEOMETRY = "window/geometry";

QString text(const char* key) { return QSettings().value(QString::fromLatin1(key)).toString(); }
void set(const char* key, const QVariant& value) {
    QSettings().setValue(QString::fromLatin1(key), value);
}

}  // namespace

QString open_folder() { return text(OPEN_FOLDER); }
void set_open_folder(const QString& folder) { set(OPEN_FOLDER, folder); }
QString save_folder() { return text(SAVE_FOLDER); }
void set_save_folder(const QString& folder) { set(SAVE_FOLDER, folder); }

void restore_geometry(QWidget* window) {
    const QByteArray saved = QSettings().value(QString::fromLatin1(GEOMETRY)).toByteArray();
    if (!saved.isEmpty()) window->restoreGeometry(saved);
}

void save_geometry(const QWidget* window) { set(GEOMETRY, window->saveGeometry()); }

}  // namespace kestrune::remembered
