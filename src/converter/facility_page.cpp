// Step 2: what the master field "Asset" holds, from the facility column's
// values or from one name for all rows.
#include "conversion/choices.hpp"
#include "conversion/messages.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/matcher.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

namespace {

// The entry of `text` among the facility entries, or nullptr.
std::unique_ptr<BoundText>* slot_of(decltype(ConverterApp::_fac_vars)& vars,
                                    std::string_view text) {
    for (auto& [listed, var] : vars) {
        if (listed == text) return &var;
    }
    return nullptr;
}

}  // namespace

void ConverterApp::_validate_load() {
    if (!src_df) {
        dialogs().warning(this, QStringLiteral("No File"),
                          QStringLiteral("Please load a spreadsheet first."));
        _focus_on("browseButton");
        return;
    }
    col_map = match_columns(src_headers);
    FacilityMatch facility = detect_facility_col(src_headers);
    fac_col = std::move(facility.column);
    fac_confidence = facility.confidence;
    _take_profile_choices();
    _show_facility_page();
}

void ConverterApp::_show_facility_page() {
    _clear();
    _set_step(2);
    status_var.set(QStringLiteral("Map facility names to your licensed Asset values."));

    const QColor page_bg(palette::PAGE_BG);
    QFrame* page = ui::page_frame(content, ui::space(44, 24));
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    ui::stack(column, ui::heading(page, QStringLiteral("Facility / Asset Mapping")));

    const QString description =
        fac_col ? QStringLiteral(
                      "We detected '%1' as a facility/plant column (%2% confidence). "
                      "Rename each value to match your licensed site names if needed.")
                      .arg(to_qstring(*fac_col))
                      .arg(fac_confidence)
                : to_qstring(NO_FACILITY_COLUMN) + QLatin1Char('.');
    QLabel* about = ui::grey_text(page, description, 9);
    about->setObjectName(QStringLiteral("facilityDescription"));
    about->setWordWrap(true);
    about->setMaximumWidth(720);
    ui::stack(column, about, ui::space_v(4, 14), ui::Place::fill);

    if (fac_col) {
        _build_facility_table(page);
    } else {
        _build_single_facility(page);
        column->addStretch(1);
    }
}

void ConverterApp::_build_facility_table(QWidget* page) {
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    const QColor band(palette::BRAND_DARK);
    const QColor white(palette::WHITE);
    const QFont body = ui::arial(9);
    const QFont bold = ui::arial(9, true);

    QFrame* header = ui::frame(page, band);
    auto* header_line = ui::row_layout(header);
    for (const QString& title : {QStringLiteral("Original Value in Source File"),
                                 QStringLiteral("→  Asset Name in Inventory Master")}) {
        QLabel* cell = ui::label(header, title, bold, white, band);
        ui::set_label_box(cell, 35, 10, 5);
        header_line->addWidget(cell);
    }
    header_line->addStretch(1);
    ui::stack(column, header, {}, ui::Place::fill);

    ScrollablePanel panel = _make_scrollable(page, 300);
    panel.outer->setObjectName(QStringLiteral("facilityPanel"));
    ui::stack(column, panel.outer, ui::space_v(4, 4), ui::Place::fill, 1);

    _fac_unique = listed_facility_values(*src_df, *fac_col);

    _fac_vars.clear();
    auto* rows = static_cast<QVBoxLayout*>(panel.inner->layout());
    for (std::size_t i = 0; i < _fac_unique.size(); ++i) {
        const std::string& listed = _fac_unique[i];
        const QColor face = i % 2 == 0 ? white : QColor(palette::LIGHT_BG);
        QFrame* row = ui::frame(panel.inner, face);
        row->setObjectName(QStringLiteral("facilityRow"));
        auto* grid = ui::row_layout(row);

        QLabel* value = ui::label(row, to_qstring(listed), body, QColor(palette::TEXT_DARK), face);
        value->setObjectName(QStringLiteral("facilityValue"));
        ui::set_label_box(value, 35, 12, 5);
        grid->addWidget(value);

        QLineEdit* name = ui::entry(row, body, {36, 0, QColor()});
        name->setObjectName(QStringLiteral("facilityNameEntry"));
        name->setAccessibleName(QStringLiteral("Asset name for %1").arg(to_qstring(listed)));
        // A text listed twice: the later row's entry is the one that counts.
        auto bound = std::make_unique<BoundText>(_initial_facility_name(listed));
        bound->bind(name);
        if (auto* slot = slot_of(_fac_vars, listed)) {
            *slot = std::move(bound);
        } else {
            _fac_vars.emplace_back(listed, std::move(bound));
        }
        ui::line_up(grid, name, {10, 12, 4, 4});
        _mark_facility_row(row, listed);
        ui::stack(rows, row, {}, ui::Place::fill);
    }

    QLabel* count = ui::label(
        page, QStringLiteral("  %1 unique facility value(s) found.").arg(_fac_unique.size()),
        ui::arial(8), QColor(palette::TEXT_GREY), QColor(palette::PAGE_BG));
    count->setObjectName(QStringLiteral("facilityCountLabel"));
    ui::stack(column, count, ui::space_v(4, 0));
    _add_profile_changes(page, true);
}

void ConverterApp::_build_single_facility(QWidget* page) {
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    const QColor page_bg(palette::PAGE_BG);

    QFrame* row = ui::frame(page, page_bg);
    auto* line = ui::row_layout(row);
    ui::line_up(line,
                ui::label(row, QStringLiteral("Facility / Asset Name:"), ui::arial(9, true),
                          QColor(palette::TEXT_DARK), page_bg),
                {0, 12, 0, 0});
    QLineEdit* name = ui::entry(row, ui::arial(10), {36, 5, QColor()});
    name->setObjectName(QStringLiteral("singleFacilityEntry"));
    name->setAccessibleName(QStringLiteral("Facility / Asset name"));
    single_fac.bind(name);
    ui::line_up(line, name);
    ui::stack(column, row, ui::space_v(10, 10));
    name->setFocus();

    ui::stack(column, ui::grey_text(
                          page,
                          QStringLiteral("This name will be written to the Asset column for every "
                                         "row."),
                          8));
    _add_profile_changes(page, true);
}

void ConverterApp::_validate_facility() {
    if (fac_col) {
        FacilityMap names;
        bool any_empty = false;
        for (const std::string& listed : _fac_unique) {
            std::string name = trimmed_utf8((*slot_of(_fac_vars, listed))->value());
            any_empty = any_empty || name.empty();
            names[listed] = std::move(name);
        }
        fac_map = std::move(names);
        if (any_empty) {
            dialogs().warning(this, QStringLiteral("Empty Name"),
                              to_qstring(FACILITY_NAMES_MISSING) + QLatin1Char('.'));
            // Back to the first entry left empty, to type its name.
            for (auto* entry :
                 content->findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"))) {
                if (entry->text().trimmed().isEmpty()) {
                    entry->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
            return;
        }
    } else if (trimmed_utf8(single_fac.value()).empty()) {
        dialogs().warning(this, QStringLiteral("Missing Facility"),
                          to_qstring(FACILITY_NAME_MISSING));
        _focus_on("singleFacilityEntry");
        return;
    }
    _show_column_page();
}

}  // namespace kestrune
