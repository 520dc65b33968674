/*
 * Works out where a workbook is saved, from Qt's standard folders or the folder of the loaded
 * file.
 */
#include "converter/output_location.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrune {

QString default_save_folder() {
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // writableLocation may name a folder that does not exist, hence the isDir test.
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return QDir::homePath();
}

QString resolve_output_path(const QString& typed, const QString& source_path) {
    if (QDir::isAbsolutePath(typed) || source_path.isEmpty()) return typed;
    // With /data/reg.xlsx loaded, "../out.xlsx" becomes /out.xlsx.
    return QDir::cleanPath(QFileInfo(source_path).absoluteDir().filePath(typed));
}

}  // namespace kestrune
