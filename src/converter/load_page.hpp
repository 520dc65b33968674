#pragma once
// Step 1: choosing the register and reading it — the file dialog, the
// refusals and the header-problem dialog, the sheet, header-row and encoding
// choices with a preview, and the offer of a saved profile.
#include <QLabel>
#include <QPointer>
#include <cstddef>
#include <string>

#include "conversion/profile.hpp"
#include "converter/wizard_page.hpp"
#include "readers/read_choices.hpp"

namespace kestrune {

class LoadPage : public WizardPage {
    Q_OBJECT
  public:
    static constexpr int STEP = 1;
    static QString status_text();

    LoadPage(QWidget* content, WizardContext& ctx);

    // "Browse…": the file dialog, then the reading.
    void browse();
    // Reads `path` with the default choices, as "Browse…" does; also run for
    // a file dropped on the window or named on the command line.
    void load_file(const QString& path);
    // Reads `path` as `choices` say off the window's thread and accepts it as
    // "Browse…" does. By value: callers pass the tried file's own, which a
    // load replaces.
    void load(QString path, ReadChoices choices);

    // "Next →": a register must be loaded; then the matcher proposes the
    // mapping and the facility column, or the applied profile gives them.
    bool validate();

  signals:
    // A profile was applied, or the user goes on without one: on to step 2.
    void go_on();

  private:
    void _refresh_load_info();
    void _show_header_warning(std::size_t unnamed_count, std::size_t total_cols);
    void _build_read_choices();
    void _refresh_read_choices();
    void _show_encoding_choice(const QString& path, const ReadChoices& choices, std::size_t line,
                               const std::string& line_bytes);
    void _build_profile_bar();
    void _refresh_profile_bar();
    void _apply_profile(const Profile& profile);
    void _use_profile();

    QFrame* load_info_frame = nullptr;
    QLabel* load_info_lbl = nullptr;
    QLabel* load_warning_lbl = nullptr;  // shown when the accepted table carries warnings
    QFrame* read_choice_frame = nullptr;
    QFrame* profile_bar = nullptr;
};

}  // namespace kestrune
