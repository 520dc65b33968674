// The production Dialogs: Qt's own file dialogs, message boxes and desktop
// services, so the same code serves every platform Qt runs on.
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "converter/dialogs.hpp"

namespace kestrune {

namespace {

class NativeDialogs : public Dialogs {
  public:
    std::optional<QString> open_file(QWidget* parent, const OpenFileRequest& req) override {
        QString path = QFileDialog::getOpenFileName(parent, req.title, req.initial_path,
                                                    req.filters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }

    std::optional<QString> save_file(QWidget* parent, const SaveFileRequest& req) override {
        // A path as the folder argument opens its folder with its file name filled in.
        QFileDialog dialog(parent, req.title, req.initial_path, req.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(req.default_suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().first();
    }

    void error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }

    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }

    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }

    bool open_folder(const QString& folder) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
};

}  // namespace

Dialogs& native_dialogs() {
    static NativeDialogs dialogs;
    return dialogs;
}

}  // namespace kestrune
