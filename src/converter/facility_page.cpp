// Step 2: what the master field "Asset" holds, from the facility column's
// values or from one name for all rows.
#include "converter/facility_page.hpp"
#include "conversion/choices.hpp"
#include "conversion/messages.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

namespace {

// The entry of `text` among the facility entries, or nullptr.
template <typename Entries>
std::unique_ptr<BoundText>* slot_of(Entries& vars, std::string_view text) {
    for (auto& [listed, var] : vars) {
        if (listed == text) return &var;
    }
    return nullptr;
}

}  // namespace

QString FacilityPage::status_text() {
    return QStringLiteral("Map facility names to your licensed Asset values.");
}

FacilityPage::FacilityPage(QWidget* content, WizardContext& ctx)
    : WizardPage(content, ctx, 44, 24) {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    const std::optional<std::string>& fac_col = state_.choices.fac_col;
    ui::stack(column, ui::heading(page, QStringLiteral("Facility / Asset Mapping")));

    const QString description =
        fac_col ? QStringLiteral(
                      "We detected '%1' as a facility/plant column (%2% confidence). "
                      "Rename each value to match your licensed site names if needed.")
                      .arg(to_qstring(*fac_col))
                      .arg(state_.choices.fac_confidence)
                : to_qstring(NO_FACILITY_COLUMN) + QLatin1Char('.');
    QLabel* about = ui::grey_text(page, description, 9);
    about->setObjectName(QStringLiteral("facilityDescription"));
    about->setWordWrap(true);
    about->setMaximumWidth(720);
    ui::stack(column, about, ui::space_v(4, 14), ui::Place::fill);

    if (fac_col) {
        _build_facility_table();
    } else {
        _build_single_facility();
        column->addStretch(1);
    }
}

void FacilityPage::_build_facility_table() {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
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

    ScrollablePanel panel = ConverterApp::_make_scrollable(page, 300);
    panel.outer->setObjectName(QStringLiteral("facilityPanel"));
    ui::stack(column, panel.outer, ui::space_v(4, 4), ui::Place::fill, 1);

    _fac_unique = state_.src_df ? listed_facility_values(*state_.src_df, *state_.choices.fac_col)
                                : std::vector<std::string>{};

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
        auto bound = std::make_unique<BoundText>(ctx_.profiles.initial_facility_name(listed));
        bound->bind(name);
        if (auto* slot = slot_of(_fac_vars, listed)) {
            *slot = std::move(bound);
        } else {
            _fac_vars.emplace_back(listed, std::move(bound));
        }
        ui::line_up(grid, name, {10, 12, 4, 4});
        ctx_.profiles.mark_facility_row(row, listed);
        ui::stack(rows, row, {}, ui::Place::fill);
    }

    QLabel* count = ui::label(
        page, QStringLiteral("  %1 unique facility value(s) found.").arg(_fac_unique.size()),
        ui::arial(8), QColor(palette::TEXT_GREY), QColor(palette::PAGE_BG));
    count->setObjectName(QStringLiteral("facilityCountLabel"));
    ui::stack(column, count, ui::space_v(4, 0));
    ctx_.profiles.add_changes(page, true);
}

void FacilityPage::_build_single_facility() {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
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
    state_.single_fac.bind(name);
    ui::line_up(line, name);
    ui::stack(column, row, ui::space_v(10, 10));
    name->setFocus();

    ui::stack(column, ui::grey_text(
                          page,
                          QStringLiteral("This name will be written to the Asset column for every "
                                         "row."),
                          8));
    ctx_.profiles.add_changes(page, true);
}

bool FacilityPage::validate() {
    ConversionChoices& c = state_.choices;
    if (c.fac_col) {
        FacilityMap names;
        bool any_empty = false;
        for (const std::string& listed : _fac_unique) {
            const std::unique_ptr<BoundText>* slot = slot_of(_fac_vars, listed);
            std::string name = slot ? trimmed_utf8((*slot)->value()) : std::string();
            any_empty = any_empty || name.empty();
            names[listed] = std::move(name);
        }
        c.fac_map = std::move(names);
        if (any_empty) {
            ctx_.dialogs.warning(&ctx_.window, QStringLiteral("Empty Name"),
                                 to_qstring(FACILITY_NAMES_MISSING) + QLatin1Char('.'));
            // Back to the first entry left empty, to type its name.
            for (auto* entry : findChildren<QLineEdit*>(QStringLiteral("facilityNameEntry"))) {
                if (entry->text().trimmed().isEmpty()) {
                    entry->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
            return false;
        }
        return true;
    }
    c.single_facility = trimmed_utf8(state_.single_fac.value());
    if (c.single_facility.empty()) {
        ctx_.dialogs.warning(&ctx_.window, QStringLiteral("Missing Facility"),
                             to_qstring(FACILITY_NAME_MISSING));
        focus_on("singleFacilityEntry");
        return false;
    }
    return true;
}

}  // namespace kestrune
