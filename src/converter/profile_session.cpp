// The profile of the loaded register as steps 2 and 3 use it: the starting
// value of each choice, the markers beside the remembered ones and the list
// of what changed since the profile was saved.
#include "converter/profile_session.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <exception>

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
// These marks hold characters outside ASCII, so they must be turned into QStrings with fromUtf8,
// as add_marker does.
constexpr const char* NEW_MARK = "● new";
constexpr const char* CHANGED_MARK = "⚠ changed";

// The saved time as origin() words it, in local time; text that is not an ISO date gives a phrase
// that still fits after "saved on".
QString saved_when(const Profile& p) {
    const QDateTime when = QDateTime::fromString(to_qstring(p.saved_at), Qt::ISODate);
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("d MMMM yyyy, HH:mm"))
                          : QStringLiteral("an unknown date");
}

std::string file_path(const QString& path) { return file_system_path(path); }

// A marker at the right of a table row, on the row's face.
void add_marker(QFrame* row, const char* text, const char* colour) {
    // The label takes its background from the row's own palette, so it blends in whatever the
    // row's colour. The row must already have a horizontal layout, since the cast below does not
    // check it.
    QLabel* mark = ui::label(row, QString::fromUtf8(text), ui::arial(8, true), QColor(colour),
                             row->palette().color(QPalette::Window));
    mark->setObjectName(QStringLiteral("profileMarker"));
    ui::line_up(static_cast<QHBoxLayout*>(row->layout()), mark, {0, 12, 0, 0});
}

// Sorts a change to step 2 or step 3. A mapping that fell back belongs to step 2 only when its
// field is ASSET, the one tied to the facilities; the same change for another field is listed on
// step 3.
bool on_facility_step(ProfileChangeKind kind, const ProfileChange& change) {
    return kind == ProfileChangeKind::facility_new || kind == ProfileChangeKind::facility_missing ||
           kind == ProfileChangeKind::facility_names_unknown ||
           (kind == ProfileChangeKind::mapping_fallback && change.field == ASSET);
}

}  // namespace

QString ProfileSession::folder() const {
    if (!folder_.isEmpty()) return folder_;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("profiles"));
}

// The applied profile is cleared first, since its choices and markers belong to the register
// loaded before.
void ProfileSession::find_for(const std::vector<std::string>& columns) {
    applied.reset();
    matched = find_saved_profile(file_path(folder()), columns);
}

// Without a loaded register both members stay as they are. `profile` may be the very object held
// in `matched`, as when the banner's Apply is clicked, so `matched` must not be reset before the
// profile has been used.
void ProfileSession::apply(const Profile& profile, const WizardState& state) {
    if (!state.src_df) return;
    applied = apply_profile(profile, *state.src_df, match_columns(state.src_headers),
                            detect_facility_col(state.src_headers));
    // Makes origin() name the profile really applied, which may be one picked by hand and not the
    // one the banner offered.
    matched = profile;
}

// Copies only the column mapping and the facility column. Facility names and carried columns stay
// in `applied`, where initial_facility_name and initial_carry_tick read them as the rows are
// built.
void ProfileSession::take_choices(WizardState& state) const {
    if (!applied) return;
    const ConversionChoices& c = applied->choices;
    state.choices.col_map = c.col_map;
    state.choices.fac_col = c.fac_col;
    state.choices.fac_confidence = c.fac_confidence;
    // A single facility name counts only when no column supplies the facilities; an empty one
    // leaves the name already in the state alone.
    if (!c.fac_col && !c.single_facility.empty())
        state.single_fac.set(to_qstring(c.single_facility));
}

// The name the profile gives this register value, or the value itself when no profile is applied
// or it has no entry for it.
QString ProfileSession::initial_facility_name(const std::string& value) const {
    if (applied) {
        const FacilityMap& names = applied->choices.fac_map;
        if (auto it = names.find(value); it != names.end()) return to_qstring(it->second);
    }
    return to_qstring(value);
}

// Once a profile is applied, by_default no longer counts: a column not among its kept ones starts
// unticked even if it would be ticked by default.
bool ProfileSession::initial_carry_tick(const std::string& column, bool by_default) const {
    if (!applied) return by_default;
    const std::vector<std::string>& kept = applied->choices.keep_optional;
    return std::find(kept.begin(), kept.end(), column) != kept.end();
}

void ProfileSession::mark_facility_row(QFrame* row, const std::string& value) const {
    if (!applied) return;
    // A value in neither set gets no marker, and one in both would show as remembered.
    if (applied->remembered_facilities.contains(value))
        add_marker(row, REMEMBERED_MARK, palette::GREEN_FG);
    else if (applied->new_facilities.contains(value))
        add_marker(row, NEW_MARK, palette::AMBER_FG);
}

void ProfileSession::mark_mapping_row(QFrame* row, std::string_view field) const {
    if (!applied) return;
    if (applied->remembered_fields.contains(field))
        add_marker(row, REMEMBERED_MARK, palette::GREEN_FG);
    else if (applied->fallback_fields.contains(field))
        add_marker(row, CHANGED_MARK, palette::RED_FG);
}

// The mark is appended to the box's own text, so call this once for each box built; a second call
// would add it again.
void ProfileSession::mark_carry_box(QCheckBox* box, const std::string& column) const {
    if (!applied || !applied->remembered_carried.contains(column)) return;
    box->setText(box->text() + QStringLiteral("  ") + QString::fromUtf8(REMEMBERED_MARK));
    ui::set_colours(box, QColor(palette::GREEN_FG), QColor(palette::PAGE_BG));
}

QString ProfileSession::origin() const {
    if (!matched) return {};
    const Profile& p = *matched;
    return p.from_master
               ? QStringLiteral("the inventory master '%1'").arg(to_qstring(p.source_file))
               : QStringLiteral("the conversion of '%1' saved on %2")
                     .arg(to_qstring(p.source_file), saved_when(p));
}

// Filters the changes to those of the given step and puts a heading over them. The heading is
// added even when none are left, so the user still sees where the values came from. The page needs
// a vertical layout.
void ProfileSession::add_changes(QWidget* page, bool facility_step) const {
    if (!applied) return;
    QStringList lines;
    for (const ProfileChange& change : applied->changes)
        if (on_facility_step(change.kind, change) == facility_step)
            lines << QStringLiteral("•  ") + to_qstring(change_text(change));
    const QString heading = lines.isEmpty()
                                ? QStringLiteral("Filled in from %1; nothing here changed since.")
                                : QStringLiteral("Filled in from %1. Changed since:");
    lines.prepend(heading.arg(origin()));
    // The heading is already in the list, so more than one entry means at least one change: two
    // changes make 3 entries and amber text, none makes 1 entry and green.
    QLabel* list = ui::label(page, lines.join(QStringLiteral("\n")), ui::arial(8),
                             QColor(lines.size() > 1 ? palette::AMBER_FG : palette::GREEN_FG),
                             QColor(palette::PAGE_BG));
    list->setObjectName(QStringLiteral("profileChanges"));
    list->setWordWrap(true);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), list, ui::space_v(6, 0), ui::Place::fill);
}

// Takes the choices as they stand at the call and stamps them with the current time.
Profile ProfileSession::profile_of(const WizardState& state) {
    return make_profile(state.choices, state.src_headers, file_path(state.src_file_path.value()),
                        std::time(nullptr));
}

std::function<std::optional<QString>()> ProfileSession::saving(const WizardState& state) const {
    // Folder, profile and file name are all worked out now and captured by value, so the function
    // returned reads neither the session nor the state when it runs later on another thread. The
    // name depends on the headers alone, so exports with the same columns go to the same file.
    return [folder = folder(), profile = profile_of(state),
            name = to_qstring(profile_file_name(state.src_headers))]() -> std::optional<QString> {
        try {
            QDir().mkpath(folder);
            // An exception becomes the returned text, so a profile that can't be saved does not
            // turn a finished export into a failed one.
            save_profile(file_path(QDir(folder).filePath(name)), profile);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return std::nullopt;
    };
}

}  // namespace kestrune
