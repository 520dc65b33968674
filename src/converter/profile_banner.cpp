// Step 1's offer of an earlier conversion: "Apply" / "Ignore" for the profile
// saved for a register like the loaded one, and "Use profile…" for one picked
// by hand (a profile file or an earlier inventory master).
#include <QFile>
#include <memory>

#include "converter/file_path.hpp"
#include "converter/load_page.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "text/number_text.hpp"

namespace kestrune {

// Called once to make the bar and give it its place on the page. The frame stays for the life of
// the page; what it shows is made by _refresh_profile_bar, which can then be run again whenever
// the session's matched or applied profile changes.
void LoadPage::_build_profile_bar() {
    profile_bar = ui::frame(this, QColor(palette::PAGE_BG));
    profile_bar->setObjectName(QStringLiteral("profileBar"));
    ui::column_layout(profile_bar);
    ui::stack(column(), profile_bar, ui::space_v(0, 12), ui::Place::fill);
    _refresh_profile_bar();
}

// Rebuilds the bar from the session's state: a match not yet applied gives the Apply / Ignore
// banner, an applied profile gives one grey line with its number of changes, and neither gives
// just the button for picking a profile by hand.
void LoadPage::_refresh_profile_bar() {
    if (!profile_bar) return;
    // Direct children only, because each takes its own labels and buttons with it when deleted; a
    // deep search would list those too and delete them a second time.
    for (QWidget* w : profile_bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    auto* column = static_cast<QVBoxLayout*>(profile_bar->layout());

    ProfileSession& profiles = ctx_.profiles;
    if (profiles.matched && !profiles.applied) {
        const QColor face(palette::GREEN_BG);
        QFrame* banner = ui::frame(profile_bar, face, true);
        banner->setObjectName(QStringLiteral("profileBanner"));
        auto* line = ui::row_layout(banner);
        QLabel* text =
            ui::label(banner, QStringLiteral("This register matches %1.").arg(profiles.origin()),
                      ui::arial(9), QColor(palette::GREEN_FG), face);
        text->setObjectName(QStringLiteral("profileBannerText"));
        text->setWordWrap(true);
        ui::line_up(line, text, {12, 12, 8, 8});
        line->addStretch(1);
        QPushButton* apply =
            ui::flat_button(banner, QStringLiteral("Apply"), ui::arial(9, true),
                            {QColor(palette::WHITE), QColor(palette::GREEN_FG), 14, 4}, true);
        apply->setObjectName(QStringLiteral("profileApplyButton"));
        // The match is read from the session at the click, not captured here, so a match dropped
        // in the meantime is not applied.
        ui::on_click(apply, [this] {
            if (ctx_.profiles.matched) _apply_profile(*ctx_.profiles.matched);
        });
        ui::line_up(line, apply, {0, 6, 0, 0});
        QPushButton* ignore = ui::flat_button(
            banner, QStringLiteral("Ignore"), ui::arial(9),
            {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 14, 4}, true);
        ignore->setObjectName(QStringLiteral("profileIgnoreButton"));
        ui::on_click(ignore, [this] {
            // Forgets the match for the loaded register only. The saved profile is not touched, so
            // find_for can offer it again at a later load.
            ctx_.profiles.matched.reset();
            _refresh_profile_bar();
        });
        ui::line_up(line, ignore, {0, 12, 0, 0});
        ui::stack(column, banner, ui::space_v(0, 6), ui::Place::fill);
    } else if (profiles.applied) {
        ui::stack(column, ui::grey_text(profile_bar,
                                        QStringLiteral("Profile applied: %1.")
                                            .arg(to_qstring(text::counted(
                                                profiles.applied->changes.size(), "change",
                                                "changes"))),
                                        8));
    }

    QPushButton* use =
        ui::flat_button(profile_bar, QStringLiteral("Use profile…"), ui::arial(8),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 10, 4}, true);
    use->setObjectName(QStringLiteral("useProfileButton"));
    ui::on_click(use, [this] { _use_profile(); });
    ui::stack(column, use);
}

// The session must hold the applied profile before go_on is emitted, since the steps that follow
// take their starting values from it.
void LoadPage::_apply_profile(const Profile& profile) {
    ctx_.profiles.apply(profile, state_);
    emit go_on();
}

void LoadPage::_use_profile() {
    // ProfileSession::apply does nothing without a loaded register, so the user is told before
    // picking a file.
    if (!state_.src_df) {
        ctx_.dialogs.warning(&ctx_.window, QStringLiteral("No File"),
                             QStringLiteral("Please load a spreadsheet first."));
        return;
    }
    const std::optional<QString> path = ctx_.dialogs.open_file(
        &ctx_.window, {QStringLiteral("Select a profile or an earlier inventory master"),
                       {QStringLiteral("Profile or inventory master (*.json *.xlsx)"),
                        QStringLiteral("All files (*.*)")},
                       // Beside the register, where its earlier master usually is.
                       ctx_.folders.open});
    if (!path || path->isEmpty()) return;
    // An inventory master is a whole workbook to read.
    auto profile = std::make_shared<Profile>();
    // Fills the shared profile and touches nothing of the page, which may be gone by the time the
    // file is read. The path is converted beforehand and captured by value.
    const auto read = [profile, file = file_system_path(*path)](WorkProgress&) {
        *profile = load_profile(file);
    };
    // The QPointer turns null if the page is destroyed first; then, as after a cancel, nothing is
    // applied. The shared profile is used only after the failed case has returned, because until
    // the read succeeds it holds no usable content.
    const auto use = [page = QPointer<LoadPage>(this), profile](const WorkOutcome& outcome) {
        if (!page || outcome.kind == WorkOutcome::Kind::cancelled) return;
        if (outcome.kind == WorkOutcome::Kind::failed) {
            const QString text =
                outcome.error +
                QStringLiteral("\n\nGo on without a profile, with the proposed choices?");
            if (page->ctx_.dialogs.ask_yes_no(&page->ctx_.window,
                                              QStringLiteral("Profile Not Usable"), text)) {
                // Yes moves on with no profile applied, so that an earlier one does not fill in
                // the choices. No leaves the session and the page as they were.
                page->ctx_.profiles.applied.reset();
                emit page->go_on();
            }
            return;
        }
        page->_apply_profile(*profile);
    };
    ctx_.work.start(QStringLiteral("Reading the profile"), read, use);
}

}  // namespace kestrune
