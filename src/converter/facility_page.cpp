// Step 2: what the master field "Asset" holds, from the values of the
// facility column the user settles on or from one name for all rows.
#include "converter/facility_page.hpp"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <exception>

#include "conversion/choices.hpp"
#include "conversion/messages.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/matcher.hpp"
#include "readers/source_table.hpp"
#include "text/number_text.hpp"

namespace kestrune {

namespace {

// The entry of `text` among the facility entries, or nullptr.
template <typename Entries>
std::unique_ptr<BoundText>* slot_of(Entries& vars, std::string_view text) {
    // Returns the address of the held pointer rather than of the text, so a caller can swap in a
    // new BoundText as well as read the present one. Use it before another entry is added, as
    // growing the list may move its elements.
    for (auto& [listed, var] : vars) {
        if (listed == text) return &var;
    }
    return nullptr;
}

// An item of the facility column list: the column's name, and for the
// proposed column its confidence, flagged for checking when it is not a sure
// one (the mapping table's bands: green from HIGH_CONFIDENCE up).
QString column_item_text(const std::string& column, const FacilityMatch& proposed) {
    // With nothing proposed the optional is empty and equals no name, so every column is listed by
    // its plain name.
    if (proposed.column != column) return to_qstring(column);
    QString text =
        QStringLiteral("%1 · %2% match").arg(to_qstring(column)).arg(proposed.confidence);
    // The test is strict: a confidence equal to HIGH_CONFIDENCE gets no flag, one point less does.
    if (proposed.confidence < HIGH_CONFIDENCE) text += QStringLiteral(" — check");
    return text;
}

// The line under the heading: what was detected, or what was chosen instead.
QString facility_description(const ConversionChoices& c, const FacilityMatch& proposed) {
    // Two empty optionals compare equal, so the first half of the test is what keeps "no column,
    // none proposed" from being dereferenced here.
    if (c.fac_col && c.fac_col == proposed.column)
        return QStringLiteral(
                   "We detected '%1' as a facility/plant column (%2% confidence). "
                   "Rename each value to match your licensed site names if needed.")
            .arg(to_qstring(*c.fac_col))
            .arg(c.fac_confidence);
    // Reached when the chosen column is not the proposed one, or nothing was proposed. No
    // percentage is shown, since the column was picked and not detected.
    if (c.fac_col)
        return QStringLiteral(
                   "'%1' was chosen as the facility/plant column. Rename each value to match "
                   "your licensed site names if needed.")
            .arg(to_qstring(*c.fac_col));
    // A column was proposed but none is in use, so the text must not claim that none was found;
    // that case is the last return.
    if (proposed.column)
        return QStringLiteral(
            "No facility/plant column chosen. Enter the facility name that applies to all rows "
            "in this export.");
    return to_qstring(NO_FACILITY_COLUMN) + QLatin1Char('.');
}

// "3 rows have no facility value; their asset name stays empty".
QString blank_rows_text(std::size_t rows) {
    // Zero is not handled here: the caller adds the note only for a count above zero.
    if (rows == 1) return QStringLiteral("1 row has no facility value; its asset name stays empty");
    return QStringLiteral("%1 rows have no facility value; their asset name stays empty")
        .arg(to_qstring(text::with_thousands(rows)));
}

}  // namespace

QString FacilityPage::status_text() {
    return QStringLiteral("Map facility names to your licensed Asset values.");
}

// The proposal is worked out once from the headers and then kept. List items, description and
// facility_choice all compare with it, so choosing another column does not change which one is
// marked as detected.
FacilityPage::FacilityPage(QWidget* content, WizardContext& ctx)
    : WizardPage(content, ctx, 44, 24), proposed_(detect_facility_col(ctx.state.src_headers)) {
    // The qualifier is needed because the new local hides the method of the same name, even inside
    // its own initializer.
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    ui::stack(column, ui::heading(page, QStringLiteral("Facility / Asset Mapping")));

    // Left empty here; _build_form sets the text, as it depends on the column in use and changes
    // with each choice.
    about_ = ui::grey_text(page, QString(), 9);
    about_->setObjectName(QStringLiteral("facilityDescription"));
    about_->setWordWrap(true);
    about_->setMaximumWidth(720);
    ui::stack(column, about_, ui::space_v(4, 14), ui::Place::fill);

    _build_column_list();
    // The form is rebuilt in place: the holder keeps its place in the page.
    form_holder_ = ui::frame(page, QColor(palette::PAGE_BG));
    ui::column_layout(form_holder_);
    ui::stack(column, form_holder_, {}, ui::Place::fill, 1);
    // Comes last because it writes to about_ and puts the form into form_holder_, so both must
    // exist by now.
    _build_form(true);
}

void FacilityPage::_build_column_list() {
    const QColor page_bg(palette::PAGE_BG);
    QFrame* row = ui::frame(this, page_bg);
    auto* line = ui::row_layout(row);
    ui::line_up(line,
                ui::label(row, QStringLiteral("Facility column:"), ui::arial(9, true),
                          QColor(palette::TEXT_DARK), page_bg),
                {0, 12, 0, 0});
    column_list_ = ui::drop_down(row, ui::arial(9), 36);
    column_list_->setObjectName(QStringLiteral("facilityColumnList"));
    column_list_->setAccessibleName(QStringLiteral("Facility column"));
    // The column rides along as the item's data: any name, even one that
    // reads like the first item, is a column.
    column_list_->addItem(QStringLiteral("(none — one name for every row)"));
    for (const std::string& name : state_.src_headers)
        column_list_->addItem(column_item_text(name, proposed_), to_qstring(name));
    const std::optional<std::string>& fac_col = state_.choices.fac_col;
    // No column in use selects item 0, the "none" item. A column that is not among the headers
    // makes findData return -1, and the selection is then left alone.
    if (const int at = fac_col ? column_list_->findData(to_qstring(*fac_col)) : 0; at >= 0)
        column_list_->setCurrentIndex(at);
    ui::line_up(line, column_list_);
    line->addStretch(1);
    ui::stack(column(), row, ui::space_v(0, 10), ui::Place::fill);
    // Connected only after the list is filled and its item selected. Earlier, those steps would
    // emit the signal and run _choose_column while form_holder_ does not exist yet.
    connect(column_list_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt's event loop must never see a failure.
        try {
            _choose_column(index);
        } catch (const std::exception& e) {
            qWarning("Unhandled failure choosing the facility column: %s", e.what());
        }
    });
}

void FacilityPage::_choose_column(int index) {
    // The first item was added without data, so its QVariant is invalid and stands for "no
    // column". The visible text is not used, since the proposed column's item also carries its
    // percentage.
    const QVariant column = column_list_->itemData(index);
    const FacilityMatch chosen = facility_choice(
        proposed_,
        column.isValid() ? std::optional<std::string>(to_utf8(column.toString())) : std::nullopt);
    // Column and confidence are taken from the same match, so the percentage in the description
    // belongs to the column it names. Both must be stored before the rebuild, which reads them.
    state_.choices.fac_col = chosen.column;
    state_.choices.fac_confidence = chosen.confidence;
    _build_form(false);
}

void FacilityPage::_build_form(bool first) {
    const ConversionChoices& c = state_.choices;
    about_->setText(facility_description(c, proposed_));
    // Deleting at once is possible because the signal that leads here comes from the column list,
    // which lies outside the form. It also means validate() cannot find entries of an earlier
    // form.
    if (form_) {
        // The entries go with the form; their bound texts are replaced below.
        delete form_;
        // The table only adds to or replaces in this list, so without clearing, the previous
        // column's entries would stay among the new ones.
        _fac_vars.clear();
        _fac_unique.clear();
    }
    form_ = ui::frame(form_holder_, QColor(palette::PAGE_BG));
    form_->setObjectName(QStringLiteral("facilityForm"));
    ui::column_layout(form_);
    if (c.fac_col) {
        _build_facility_table(form_);
    } else {
        _build_single_facility(form_, first);
        // Takes up the spare height so that the single entry stays at the top. The table needs no
        // such filler, as its scrolling panel stretches.
        static_cast<QVBoxLayout*>(form_->layout())->addStretch(1);
    }
    static_cast<QVBoxLayout*>(form_holder_->layout())->addWidget(form_, 1);
}

// Needs a chosen column, which is dereferenced below, and a form whose layout is a QVBoxLayout, as
// the cast is unchecked. _build_form provides both.
void FacilityPage::_build_facility_table(QWidget* form) {
    auto* column = static_cast<QVBoxLayout*>(form->layout());
    QWidget* page = form;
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

    // Only the rows go into the panel; the header, the count and the note on blank rows are
    // stacked outside it and stay in view while the rows scroll.
    ScrollablePanel panel = ConverterApp::_make_scrollable(page, 300);
    panel.outer->setObjectName(QStringLiteral("facilityPanel"));
    ui::stack(column, panel.outer, ui::space_v(4, 4), ui::Place::fill, 1);

    const std::string& fac_col = *state_.choices.fac_col;
    // Without a source table the list is empty: the form then shows no rows and a count of 0.
    _fac_unique = state_.src_df ? listed_facility_values(*state_.src_df, fac_col)
                                : std::vector<std::string>{};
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
        // validate() finds the entries by this object name to put the focus on an empty one, so
        // the two must change together.
        name->setObjectName(QStringLiteral("facilityNameEntry"));
        name->setAccessibleName(QStringLiteral("Asset name for %1").arg(to_qstring(listed)));
        // A text listed twice: the later row's entry is the one that counts.
        auto bound = std::make_unique<BoundText>(ctx_.profiles.initial_facility_name(listed));
        // Moving the unique_ptr into the list below leaves the BoundText itself where it is on the
        // heap, so it can be bound first.
        bound->bind(name);
        // Keeps one entry per distinct text. Values A, B, A give three rows but two entries, and
        // A's entry is bound to the third row.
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
    // A count of 0, also used when there is no source table, leaves the note out.
    if (const std::size_t blank =
            state_.src_df ? blank_facility_rows(*state_.src_df, fac_col) : 0) {
        QLabel* note = ui::label(page, blank_rows_text(blank), ui::arial(8),
                                 QColor(palette::AMBER_FG), QColor(palette::PAGE_BG));
        note->setObjectName(QStringLiteral("facilityBlankRows"));
        // In line with the count's text, after its two leading spaces.
        const int indent = QFontMetrics(note->font()).horizontalAdvance(QStringLiteral("  "));
        ui::stack(column, note, {indent, 0, 2, 0});
    }
    ctx_.profiles.add_changes(page, true);
}

void FacilityPage::_build_single_facility(QWidget* form, bool first) {
    auto* column = static_cast<QVBoxLayout*>(form->layout());
    QWidget* page = form;
    const QColor page_bg(palette::PAGE_BG);

    QFrame* row = ui::frame(page, page_bg);
    auto* line = ui::row_layout(row);
    ui::line_up(line,
                ui::label(row, QStringLiteral("Facility / Asset Name:"), ui::arial(9, true),
                          QColor(palette::TEXT_DARK), page_bg),
                {0, 12, 0, 0});
    QLineEdit* name = ui::entry(row, ui::arial(10), {36, 5, QColor()});
    // validate() passes this same name to focus_on when the entry is empty.
    name->setObjectName(QStringLiteral("singleFacilityEntry"));
    name->setAccessibleName(QStringLiteral("Facility / Asset name"));
    // This text belongs to state_, so unlike the table's bound texts it is not discarded when the
    // form is rebuilt for another choice.
    state_.single_fac.bind(name);
    ui::line_up(line, name);
    ui::stack(column, row, ui::space_v(10, 10));
    // Built with the page, the form takes the keyboard; chosen from the list,
    // the keyboard stays in the list.
    if (first) name->setFocus();

    ui::stack(column, ui::grey_text(
                          page,
                          QStringLiteral("This name will be written to the Asset column for every "
                                         "row."),
                          8));
    ctx_.profiles.add_changes(page, true);
}

// Copies what was typed into the choices and returns whether the step is complete. Only the field
// for the way in use is written: fac_map with a column, single_facility without one; the other
// keeps its earlier value.
bool FacilityPage::validate() {
    ConversionChoices& c = state_.choices;
    if (c.fac_col) {
        FacilityMap names;
        bool any_empty = false;
        for (const std::string& listed : _fac_unique) {
            // Looked up by text, not by row, so a value listed twice yields the later row's name
            // both times. A value without an entry counts as empty.
            const std::unique_ptr<BoundText>* slot = slot_of(_fac_vars, listed);
            std::string name = slot ? trimmed_utf8((*slot)->value()) : std::string();
            // Must come before the move on the next line, which leaves the name unspecified. Names
            // are trimmed first, so one made of spaces counts as empty.
            any_empty = any_empty || name.empty();
            names[listed] = std::move(name);
        }
        // Stored before the check, so after a refusal the choices hold the map with its empty
        // names until the next attempt replaces it.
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
    // Trimmed as the table's names are: "  North  " is stored as "North", and spaces alone are
    // refused.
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
