#pragma once
// Every native interaction of the wizard goes through this interface, so
// tests can script the answers and read what was shown.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kestrune {

struct OpenFileRequest {
    QString title;
    QStringList filters;        // "Excel / CSV (*.xlsx *.xls *.csv)", first one active
    QString initial_path = {};  // a file or folder to start at; empty: the platform chooses
};

struct SaveFileRequest {
    QString title;
    QString default_suffix;  // "xlsx"
    QString filter;          // "Excel Workbook (*.xlsx)"
    QString initial_path;    // folder joined with the initial file name
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<QString> open_file(QWidget* parent, const OpenFileRequest& req) = 0;
    virtual std::optional<QString> save_file(QWidget* parent, const SaveFileRequest& req) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // True for Yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Opens `folder` in the desktop's file manager; false when that failed.
    virtual bool open_folder(const QString& folder) = 0;
};

// The production implementation: QFileDialog, QMessageBox, QDesktopServices.
Dialogs& native_dialogs();

}  // namespace kestrune
