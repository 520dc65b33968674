#pragma once
// A Dialogs that plays scripted answers and records every box and request,
// so tests drive the real window and then read what the user would have seen.
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "converter/dialogs.hpp"

// Failure messages show QStrings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kestrune::testing {

// One message box as shown: kind "error", "warning" or "question".
struct ShownBox {
    QString kind;
    QString title;
    QString text;
    bool operator==(const ShownBox&) const = default;
};

inline void PrintTo(const ShownBox& box, std::ostream* os) {
    *os << box.kind.toStdString() << " \"" << box.title.toStdString() << "\": \""
        << box.text.toStdString() << "\"";
}

class ScriptedDialogs : public Dialogs {
  public:
    // Answers, used front first; a dialog asked for without an answer left
    // fails the test and is treated as cancelled (or No).
    std::deque<std::optional<QString>> open_answers;
    std::deque<std::optional<QString>> save_answers;
    std::deque<bool> yes_no_answers;
    bool open_folder_ok = true;

    std::vector<OpenFileRequest> open_requests;
    std::vector<SaveFileRequest> save_requests;
    std::vector<ShownBox> shown;
    std::vector<QString> opened_folders;

    std::optional<QString> open_file(QWidget*, const OpenFileRequest& req) override {
        open_requests.push_back(req);
        return next(open_answers, "file-open dialog");
    }

    std::optional<QString> save_file(QWidget*, const SaveFileRequest& req) override {
        save_requests.push_back(req);
        return next(save_answers, "file-save dialog");
    }

    void error(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({QStringLiteral("error"), title, text});
    }

    void warning(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({QStringLiteral("warning"), title, text});
    }

    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({QStringLiteral("question"), title, text});
        if (yes_no_answers.empty()) {
            ADD_FAILURE() << "unscripted question \"" << title.toStdString() << "\"";
            return false;
        }
        bool yes = yes_no_answers.front();
        yes_no_answers.pop_front();
        return yes;
    }

    bool open_folder(const QString& folder) override {
        opened_folders.push_back(folder);
        return open_folder_ok;
    }

  private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers,
                                       const char* what) {
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted " << what;
            return std::nullopt;
        }
        // An answer given as a text, or none for a cancelled dialog.
        const bool given = answers.front().has_value();
        const QString text = answers.front().value_or(QString());
        answers.pop_front();
        return given ? std::optional<QString>(text) : std::nullopt;
    }
};

}  // namespace kestrune::testing
