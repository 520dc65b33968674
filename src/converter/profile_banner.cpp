// Profiles in the wizard: the Load page's offer of an earlier conversion
// ("Apply" / "Ignore", "Use profile…"), the markers and the list of changes
// on steps 2 and 3, "Save profile…" on step 4 and the profile every export
// saves. Without a profile none of it shows but the two buttons.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <ctime>
#include <exception>

#include "converter/converter_app.hpp"
#include "converter/file_path.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/matcher.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {

namespace {

// The markers beside a choice: remembered from the profile, new since, or
// changed because the saved column is gone.
constexpr const char* REMEMBERED_MARK = "✓ saved";
constexpr const char* NEW_MARK = "● new";
constexpr const char* CHANGED_MARK = "⚠ changed";

QString saved_when(const Profile& p) {
    const QDateTime when = QDateTime::fromString(to_qstring(p.saved_at), Qt::ISODate);
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("d MMMM yyyy, HH:mm"))
                          : QStringLiteral("an unknown date");
}

QString profile_origin(const Profile& p) {
    return p.from_master
               ? QStringLiteral("the inventory master '%1'").arg(to_qstring(p.source_file))
               : QStringLiteral("the conversion of '%1' saved on %2")
                     .arg(to_qstring(p.source_file), saved_when(p));
}

std::string file_path(const QString& path) { return file_system_path(path); }

// A marker at the right of a table row, on the row's face.
void add_marker(QFrame* row, const char* text, const char* colour) {
    QLabel* mark = ui::label(row, QString::fromUtf8(text), ui::arial(8, true), QColor(colour),
                             row->palette().color(QPalette::Window));
    mark->setObjectName(QStringLiteral("profileMarker"));
    ui::line_up(static_cast<QHBoxLayout*>(row->layout()), mark, {0, 12, 0, 0});
}

// The profile of the choices the window holds now.
Profile profile_now(const ConverterApp& app) {
    return make_profile(app.conversion_choices(), app.src_headers,
                        file_path(app.src_file_path.value()), std::time(nullptr));
}

bool on_facility_step(ProfileChangeKind kind, const ProfileChange& change) {
    return kind == ProfileChangeKind::facility_new || kind == ProfileChangeKind::facility_missing ||
           kind == ProfileChangeKind::facility_names_unknown ||
           (kind == ProfileChangeKind::mapping_fallback && change.field == ASSET);
}

}  // namespace

void ConverterApp::_build_profile_bar(QWidget* page) {
    if (profile_folder.isEmpty())
        profile_folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                             .filePath(QStringLiteral("profiles"));
    profile_bar = ui::frame(page, QColor(palette::PAGE_BG));
    profile_bar->setObjectName(QStringLiteral("profileBar"));
    ui::column_layout(profile_bar);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), profile_bar, ui::space_v(0, 12),
              ui::Place::fill);
    _refresh_profile_bar();
}

void ConverterApp::_refresh_profile_bar() {
    if (!profile_bar) return;
    for (QWidget* w : profile_bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    auto* column = static_cast<QVBoxLayout*>(profile_bar->layout());

    if (matched_profile && !applied_profile) {
        const QColor face(palette::GREEN_BG);
        QFrame* banner = ui::frame(profile_bar, face, true);
        banner->setObjectName(QStringLiteral("profileBanner"));
        auto* line = ui::row_layout(banner);
        QLabel* text = ui::label(
            banner,
            QStringLiteral("This register matches %1.").arg(profile_origin(*matched_profile)),
            ui::arial(9), QColor(palette::GREEN_FG), face);
        text->setObjectName(QStringLiteral("profileBannerText"));
        text->setWordWrap(true);
        ui::line_up(line, text, {12, 12, 8, 8});
        line->addStretch(1);
        QPushButton* apply =
            ui::flat_button(banner, QStringLiteral("Apply"), ui::arial(9, true),
                            {QColor(palette::WHITE), QColor(palette::GREEN_FG), 14, 4}, true);
        apply->setObjectName(QStringLiteral("profileApplyButton"));
        ui::on_click(apply, [this] { _apply_profile(*matched_profile); });
        ui::line_up(line, apply, {0, 6, 0, 0});
        QPushButton* ignore = ui::flat_button(
            banner, QStringLiteral("Ignore"), ui::arial(9),
            {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 14, 4}, true);
        ignore->setObjectName(QStringLiteral("profileIgnoreButton"));
        ui::on_click(ignore, [this] {
            matched_profile.reset();
            _refresh_profile_bar();
        });
        ui::line_up(line, ignore, {0, 12, 0, 0});
        ui::stack(column, banner, ui::space_v(0, 6), ui::Place::fill);
    } else if (applied_profile) {
        ui::stack(column, ui::grey_text(profile_bar,
                                        QStringLiteral("Profile applied: %1 change(s).")
                                            .arg(applied_profile->changes.size()),
                                        8));
    }

    QPushButton* use =
        ui::flat_button(profile_bar, QStringLiteral("Use profile…"), ui::arial(8),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 10, 4}, true);
    use->setObjectName(QStringLiteral("useProfileButton"));
    ui::on_click(use, [this] { _use_profile(); });
    ui::stack(column, use);
}

void ConverterApp::_find_matching_profile() {
    applied_profile.reset();
    matched_profile = find_saved_profile(file_path(profile_folder), src_headers);
    _refresh_profile_bar();
}

void ConverterApp::_apply_profile(const Profile& profile) {
    applied_profile = apply_profile(profile, *src_df, match_columns(src_headers),
                                    detect_facility_col(src_headers));
    matched_profile = profile;
    _validate_load();
}

void ConverterApp::_use_profile() {
    if (!src_df) {
        dialogs().warning(this, QStringLiteral("No File"),
                          QStringLiteral("Please load a spreadsheet first."));
        return;
    }
    const std::optional<QString> path = dialogs().open_file(
        this, {QStringLiteral("Select a profile or an earlier inventory master"),
               {QStringLiteral("Profile or inventory master (*.json *.xlsx)"),
                QStringLiteral("All files (*.*)")}});
    if (!path || path->isEmpty()) return;
    Profile profile;
    try {
        ui::BusyCursor busy;
        profile = load_profile(file_path(*path));
    } catch (const std::exception& e) {
        const QString text =
            QString::fromUtf8(e.what()) +
            QStringLiteral("\n\nGo on without a profile, with the proposed choices?");
        if (dialogs().ask_yes_no(this, QStringLiteral("Profile Not Usable"), text)) {
            applied_profile.reset();
            _validate_load();
        }
        return;
    }
    _apply_profile(profile);
}

void ConverterApp::_take_profile_choices() {
    if (!applied_profile) return;
    const ConversionChoices& c = applied_profile->choices;
    col_map = c.col_map;
    fac_col = c.fac_col;
    fac_confidence = c.fac_confidence;
    if (!c.fac_col && !c.single_facility.empty()) single_fac.set(to_qstring(c.single_facility));
}

QString ConverterApp::_initial_facility_name(const std::string& value) const {
    if (applied_profile) {
        const FacilityMap& names = applied_profile->choices.fac_map;
        if (auto it = names.find(value); it != names.end()) return to_qstring(it->second);
    }
    return to_qstring(value);
}

bool ConverterApp::_initial_carry_tick(const std::string& column, bool by_default) const {
    if (!applied_profile) return by_default;
    const std::vector<std::string>& kept = applied_profile->choices.keep_optional;
    return std::find(kept.begin(), kept.end(), column) != kept.end();
}

void ConverterApp::_mark_facility_row(QFrame* row, const std::string& value) {
    if (!applied_profile) return;
    if (applied_profile->remembered_facilities.contains(value))
        add_marker(row, REMEMBERED_MARK, palette::GREEN_FG);
    else if (applied_profile->new_facilities.contains(value))
        add_marker(row, NEW_MARK, palette::AMBER_FG);
}

void ConverterApp::_mark_mapping_row(QFrame* row, std::string_view field) {
    if (!applied_profile) return;
    if (applied_profile->remembered_fields.contains(field))
        add_marker(row, REMEMBERED_MARK, palette::GREEN_FG);
    else if (applied_profile->fallback_fields.contains(field))
        add_marker(row, CHANGED_MARK, palette::RED_FG);
}

void ConverterApp::_mark_carry_box(QCheckBox* box, const std::string& column) {
    if (!applied_profile || !applied_profile->remembered_carried.contains(column)) return;
    box->setText(box->text() + QStringLiteral("  ") + QString::fromUtf8(REMEMBERED_MARK));
    ui::set_colours(box, QColor(palette::GREEN_FG), QColor(palette::PAGE_BG));
}

void ConverterApp::_add_profile_changes(QWidget* page, bool facility_step) {
    if (!applied_profile) return;
    QStringList lines;
    for (const ProfileChange& change : applied_profile->changes)
        if (on_facility_step(change.kind, change) == facility_step)
            lines << QStringLiteral("•  ") + to_qstring(change_text(change));
    const QString heading = lines.isEmpty()
                                ? QStringLiteral("Filled in from %1; nothing here changed since.")
                                : QStringLiteral("Filled in from %1. Changed since:");
    lines.prepend(heading.arg(profile_origin(*matched_profile)));
    QLabel* list = ui::label(page, lines.join(QStringLiteral("\n")), ui::arial(8),
                             QColor(lines.size() > 1 ? palette::AMBER_FG : palette::GREEN_FG),
                             QColor(palette::PAGE_BG));
    list->setObjectName(QStringLiteral("profileChanges"));
    list->setWordWrap(true);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), list, ui::space_v(6, 0), ui::Place::fill);
}

void ConverterApp::_build_save_profile_button(QWidget* page) {
    QPushButton* save =
        ui::flat_button(page, QStringLiteral("Save profile…"), ui::arial(8),
                        {QColor(palette::TEXT_DARK), QColor(palette::BUTTON_GREY), 10, 4}, true);
    save->setObjectName(QStringLiteral("saveProfileButton"));
    ui::on_click(save, [this] { _save_profile_as(); });
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), save, ui::space_v(8, 0));
}

void ConverterApp::_save_profile_as() {
    const QFileInfo source(src_file_path.value());
    SaveFileRequest req;
    req.title = QStringLiteral("Save profile as…");
    req.default_suffix = QStringLiteral("json");
    req.filter = QStringLiteral("Profile (*.json)");
    req.initial_path =
        source.dir().filePath(source.completeBaseName() + QStringLiteral("_profile.json"));
    const std::optional<QString> path = dialogs().save_file(this, req);
    if (!path || path->isEmpty()) return;
    try {
        save_profile(file_path(*path), profile_now(*this), file_path(src_file_path.value()));
    } catch (const std::exception& e) {
        dialogs().error(
            this, QStringLiteral("Profile Not Saved"),
            QStringLiteral("Could not save the profile:\n") + QString::fromUtf8(e.what()));
        return;
    }
    status_var.set(QStringLiteral("Profile saved → %1").arg(*path));
}

void ConverterApp::_save_profile_automatically() {
    try {
        QDir().mkpath(profile_folder);
        save_profile(
            file_path(QDir(profile_folder).filePath(to_qstring(profile_file_name(src_headers)))),
            profile_now(*this));
    } catch (const std::exception& e) {
        dialogs().warning(this, QStringLiteral("Profile Not Saved"),
                          QStringLiteral("The workbook is saved, but this conversion could not be "
                                         "remembered for next time:\n") +
                              QString::fromUtf8(e.what()));
    }
}

}  // namespace kestrune
