// Step 3: review and correct the column mapping, pick carried columns.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QScrollArea>
#include <QStringList>

#include "conversion/choices.hpp"
#include "conversion/messages.hpp"
#include "converter/column_page.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/profile_session.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {

namespace {

constexpr const char* DESCRIPTION =
    "Verify how your source columns map to the Inventory Master. Use the "
    "dropdowns to correct any mismatches.";

// Both the first entry of each list and the text validate() compares with, so what is shown and
// what is tested stay the same.
constexpr const char* NOT_MAPPED = "(Not mapped)";

// Column widths of the mapping table, in characters: field, source, match.
constexpr int FIELD_CHARS = 26;
constexpr int SOURCE_CHARS = 32;
constexpr int MATCH_CHARS = 10;
// Wider than MATCH_CHARS because the label of this row can read "Not detected", which is 12
// characters long.
constexpr int STOCK_STATUS_CHARS = 14;
// Rows of carry-through boxes in view at once; more scroll.
constexpr int CARRY_ROWS_SHOWN = 5;

// How a mapping row looks: its face, the colour and text of its match label,
// and the sizes that differ between the field rows and the Stock Quantity row.
struct RowLook {
    QColor bg;
    QColor fg;
    QString badge;
    int label_inner_v = 6;
    int badge_chars = MATCH_CHARS;
};

QString percent(int confidence) { return QStringLiteral("%1%").arg(confidence); }

// Red without a column, green from HIGH_CONFIDENCE upwards, amber below it. The column is tested
// first, so an unmapped field shows a dash and never a percentage.
RowLook field_look(const FieldMapping& m) {
    if (!m.column) return {QColor(palette::RED_BG), QColor(palette::RED_FG), QStringLiteral("—")};
    if (m.confidence >= HIGH_CONFIDENCE)
        return {QColor(palette::GREEN_BG), QColor(palette::GREEN_FG), percent(m.confidence)};
    return {QColor(palette::AMBER_BG), QColor(palette::AMBER_FG), percent(m.confidence)};
}

// Green whenever a column is mapped: the field is optional, any confidence will do.
RowLook stock_look(const FieldMapping& m) {
    if (m.column)
        return {QColor(palette::GREEN_BG), QColor(palette::GREEN_FG), percent(m.confidence), 5,
                STOCK_STATUS_CHARS};
    return {QColor(palette::AMBER_BG), QColor(palette::AMBER_FG), QStringLiteral("Not detected"), 5,
            STOCK_STATUS_CHARS};
}

// One line of the mapping table: a frame in `bg` whose widgets stand side by side.
QFrame* table_row(QWidget* parent, const QColor& bg) {
    QFrame* row = ui::frame(parent, bg);
    ui::row_layout(row);
    return row;
}

// The cast is unchecked: it holds for rows made by table_row(), whose layout comes from
// ui::row_layout(). A frame with another kind of layout must not be passed here.
QHBoxLayout* line_of(QFrame* row) { return static_cast<QHBoxLayout*>(row->layout()); }

// A label `chars` wide with inner space (h, v), added to the right of the row.
QLabel* add_cell(QFrame* row, const QString& text, const QFont& font, const QColor& fg,
                 const QColor& bg, int chars, int inner_h, int inner_v) {
    QLabel* cell = ui::label(row, text, font, fg, bg);
    ui::set_label_box(cell, chars, inner_h, inner_v);
    line_of(row)->addWidget(cell);
    return cell;
}

void add_swatch(QHBoxLayout* legend, QWidget* parent, const QColor& colour, const QString& text) {
    QFrame* swatch = ui::frame(parent, colour, true);
    swatch->setFixedSize(14, 12);
    ui::line_up(legend, swatch, {0, 3, 0, 0});
    ui::line_up(
        legend,
        ui::label(parent, text, ui::arial(8), QColor(palette::TEXT_DARK), QColor(palette::PAGE_BG)),
        {0, 14, 0, 0});
}

// The swatches take the same palette entries as field_look() and the automatic rows. A colour
// changed there has to change here too, or the legend no longer explains the table.
void add_legend(QVBoxLayout* column, QWidget* page) {
    QFrame* legend = ui::frame(page, QColor(palette::PAGE_BG));
    auto* legend_line = ui::row_layout(legend);
    add_swatch(legend_line, legend, QColor(palette::GREEN_BG), QStringLiteral("High confidence"));
    add_swatch(legend_line, legend, QColor(palette::AMBER_BG), QStringLiteral("Review suggested"));
    add_swatch(legend_line, legend, QColor(palette::RED_BG),
               QStringLiteral("Not mapped — action required"));
    add_swatch(legend_line, legend, QColor(palette::AUTO_GREY), QStringLiteral("Automatic"));
    ui::stack(column, legend, ui::space_v(0, 8));
}

void add_table_header(QVBoxLayout* column, QWidget* page) {
    const QColor band(palette::BRAND_DARK);
    QFrame* header = table_row(page, band);
    const std::pair<const char*, int> titles[] = {{"Inventory Master Field", FIELD_CHARS},
                                                  {"Mapped From Source Column", SOURCE_CHARS},
                                                  {"Match", MATCH_CHARS}};
    // The titles use the same character widths as the cells of the rows below, which is what lines
    // the header up with them. A new column needs a width in both places.
    for (auto [title, chars] : titles) {
        add_cell(header, QString::fromUtf8(title), ui::arial(9, true), QColor(palette::WHITE), band,
                 chars, 8, 4);
    }
    // The stretch takes the spare width, so the cells keep their own widths at the left instead of
    // spreading across the band.
    line_of(header)->addStretch(1);
    ui::stack(column, header, {}, ui::Place::fill);
}

// A thin line across the page, then a section title.
void add_section_title(QVBoxLayout* column, QWidget* page, const QString& title,
                       const char* colour) {
    ui::stack(column, ui::rule(page, QColor(palette::DIVIDER), 1), ui::space_v(6, 4),
              ui::Place::fill);
    ui::stack(column,
              ui::label(page, title, ui::arial(9, true), QColor(colour), QColor(palette::PAGE_BG)));
}

}  // namespace

// The row of `field`: its name, the read-only list of "(Not mapped)" and every
// source column, bound to a new entry of `col_vars`, and the match label.
QFrame* ColumnPage::_mapping_list_row(QWidget* parent, std::string_view field,
                                      const QString& label_text, const QColor& bg, const QColor& fg,
                                      const QString& badge, int label_inner_v, int badge_chars) {
    QFrame* row = table_row(parent, bg);
    // validate() finds the row again through this name and the "field" property, to put the focus
    // on its list. Both must stay as validate() spells them.
    row->setObjectName(QStringLiteral("mappingRow"));
    row->setProperty("field", to_qstring(field));
    add_cell(row, label_text, ui::arial(9, true), QColor(palette::BRAND_DARK), bg, FIELD_CHARS, 10,
             label_inner_v);

    const FieldMapping m = mapping_of(state_.choices.col_map, field);
    // The list's edit connection captures the address of the BoundText. Held by unique_ptr, the
    // object stays where it is when `col_vars` grows and moves its pairs.
    auto& var = *col_vars.emplace_back(std::string(field), std::make_unique<BoundText>()).second;
    QComboBox* list = ui::drop_down(row, ui::arial(9), SOURCE_CHARS);
    list->setObjectName(QStringLiteral("mappingList"));
    list->setAccessibleName(QStringLiteral("Source column for %1").arg(to_qstring(field)));
    list->addItem(QString::fromUtf8(NOT_MAPPED));
    for (const auto& h : state_.src_headers) list->addItem(to_qstring(h));
    // The value is set and the list filled before bind(), because bind() selects the entry with
    // this text. From then on each choice in the list is written to `var`, and validate() reads it
    // there.
    var.set(m.column ? to_qstring(*m.column) : QString::fromUtf8(NOT_MAPPED));
    var.bind(list);
    ui::line_up(line_of(row), list, {4, 6, 4, 4});

    add_cell(row, badge, ui::arial(8, true), fg, bg, badge_chars, 8, 0)
        ->setObjectName(QStringLiteral("matchLabel"));
    ctx_.profiles.mark_mapping_row(row, field);
    line_of(row)->addStretch(1);
    return row;
}

// Fills a row that has no list. Nothing is added to `col_vars`, so validate() leaves the mapping
// of such a field untouched.
void ColumnPage::_mapping_auto_row(QFrame* row, const QString& bg, const QString& label_text,
                                   const QString& source_text, const QString& badge_text) {
    const QColor face(bg);
    ui::set_colours(row, QColor(palette::TEXT_DARK), face);
    add_cell(row, label_text, ui::arial(9, true), QColor(palette::BRAND_DARK), face, FIELD_CHARS,
             10, 6);
    add_cell(row, source_text, ui::arial(9, false, true), QColor(palette::TEXT_GREY), face,
             SOURCE_CHARS, 6, 0);
    add_cell(row, badge_text, ui::arial(8), QColor(palette::TEXT_GREY), face, MATCH_CHARS, 8, 0);
    line_of(row)->addStretch(1);
}

// The shell puts this text in the status line before it constructs the page, so it can't depend on
// anything the page holds.
QString ColumnPage::status_text() {
    return QStringLiteral("Review column mapping. Adjust any mismatches.");
}

// The calls below run in the order in which the sections stand on the page, from top to bottom.
// The mandatory rows come before the stock row, and `col_vars` is filled in that order as well.
ColumnPage::ColumnPage(QWidget* content, WizardContext& ctx) : WizardPage(content, ctx, 30, 18) {
    add_title(QStringLiteral("Column Mapping Review"), QString::fromUtf8(DESCRIPTION), 8);
    add_legend(column(), this);
    add_table_header(column(), this);
    _build_mapping_rows();
    _build_stock_row();
    _build_carry_boxes();
    ctx_.profiles.add_changes(this, false);
}

void ColumnPage::_build_mapping_rows() {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    const ConversionChoices& c = state_.choices;
    ScrollablePanel panel = ConverterApp::_make_scrollable(page, std::nullopt);
    panel.outer->setObjectName(QStringLiteral("mappingPanel"));
    ui::stack(column, panel.outer, ui::space_v(0, 6), ui::Place::fill, 1);
    // _make_scrollable() gives the inner frame a column layout, which this cast relies on. Rows go
    // into that layout, not into the outer frame.
    auto* rows = static_cast<QVBoxLayout*>(panel.inner->layout());

    for (std::string_view field : MANDATORY_FIELDS) {
        const QString label_text = to_qstring(field) + QStringLiteral(" *");
        QFrame* row = nullptr;
        // These two fields take no source column from a list. The sample ID is numbered
        // automatically, and the asset comes from step 2: the facility column if one was chosen,
        // otherwise the single name typed there. Their rows are grey and only tell the user where
        // the value comes from.
        if (field == ASSET || field == SAMPLE_ID) {
            const QString source =
                field == SAMPLE_ID ? QStringLiteral("Auto-generated (sequential)")
                : c.fac_col ? QStringLiteral("Facility column: '%1'").arg(to_qstring(*c.fac_col))
                            : QStringLiteral("Manual: '%1'").arg(state_.single_fac.value());
            row = table_row(panel.inner, QColor(palette::AUTO_GREY));
            _mapping_auto_row(row, QString::fromUtf8(palette::AUTO_GREY), label_text, source,
                              QStringLiteral("Auto"));
        } else {
            // The look follows the mapping as it stands when the page is built. Choosing another
            // column in the list does not pass through field_look() again, so a new colour and
            // percentage come with the next showing of the page.
            const RowLook look = field_look(mapping_of(c.col_map, field));
            row = _mapping_list_row(panel.inner, field, label_text, look.bg, look.fg, look.badge,
                                    look.label_inner_v, look.badge_chars);
        }
        ui::stack(rows, row, {}, ui::Place::fill);
    }
}

void ColumnPage::_build_stock_row() {
    QVBoxLayout* column = this->column();
    QWidget* page = this;
    add_section_title(column, page,
                      QStringLiteral("Stock Quantity (optional — used for spares analysis)"),
                      palette::BRAND_MID);
    const RowLook look = stock_look(mapping_of(state_.choices.col_map, STOCK_QUANTITY));
    // Built like the mandatory rows, so its choice also lands in `col_vars` and validate() stores
    // it. The label has no " *", as the field may stay empty.
    QFrame* row = _mapping_list_row(page, STOCK_QUANTITY, to_qstring(STOCK_QUANTITY), look.bg,
                                    look.fg, look.badge, look.label_inner_v, look.badge_chars);
    ui::stack(column, row, ui::space_v(2, 0), ui::Place::fill);
}

void ColumnPage::_build_carry_boxes() {
    const ConversionChoices& c = state_.choices;
    // The candidates depend on `col_map` as last stored. A list changed above alters them only
    // after validate() has written the choice and the page is built again.
    const std::vector<std::string> listed =
        carry_candidates(state_.src_headers, c.col_map, c.fac_col);
    // With nothing to list, the selection of an earlier showing stays in force.
    if (listed.empty()) return;

    QVBoxLayout* column = this->column();
    QWidget* page = this;
    const QColor page_bg(palette::PAGE_BG);
    add_section_title(column, page,
                      QStringLiteral("Additional columns to carry through (optional)"),
                      palette::TEXT_DARK);
    ui::stack(column,
              ui::grey_text(page,
                            QStringLiteral("These columns won't be screened but will appear in "
                                           "the output file. Deselect any that contain sensitive "
                                           "IP you don't want to include."),
                            8),
              ui::space_v(0, 6));

    QFrame* grid_frame = ui::frame(page, page_bg);
    auto* grid = new QGridLayout(grid_frame);
    // Every cell keeps 6 pixels left and right and 1 above and below.
    grid->setContentsMargins(6, 1, 6, 1);
    // The spacing lies between two neighbours, so it is the sum of both their margins: 6 + 6
    // across and 1 + 1 down. The outer margins above count once.
    grid->setHorizontalSpacing(2 * 6);
    grid->setVerticalSpacing(2 * 1);
    auto& carry_vars = state_.carry_vars;
    // Starts afresh from the current candidates. An entry left from an earlier showing would still
    // count as ticked on the way to step 4, although its box is no longer on the page.
    carry_vars.clear();
    for (std::size_t j = 0; j < listed.size(); ++j) {
        // Only the Stock Quantity column starts ticked, and it says so.
        const bool is_stock = carried_by_default(listed[j], c.col_map);
        auto* box =
            new QCheckBox(is_stock ? to_qstring(listed[j]) + QStringLiteral("  ← Stock Quantity")
                                   : to_qstring(listed[j]),
                          grid_frame);
        box->setObjectName(QStringLiteral("carryBox"));
        box->setFont(ui::arial(8, is_stock));
        ui::set_colours(box, QColor(is_stock ? palette::BRAND_DARK : palette::TEXT_DARK), page_bg);
        // The flag lives in `state_`, not in the page, so the tick is still there after the page
        // is deleted and _show_summary_page() can read it. This reference points into the vector
        // and holds only until the next emplace_back(); the box is bound to the flag itself, which
        // does not move.
        auto& flag =
            carry_vars
                .emplace_back(listed[j], std::make_unique<BoundFlag>(
                                             ctx_.profiles.initial_carry_tick(listed[j], is_stock)))
                .second;
        ctx_.profiles.mark_carry_box(box, listed[j]);
        flag->bind(box);
        // Three boxes to a row, filled from left to right: the fifth box, j = 4, lands in row 1,
        // column 1.
        grid->addWidget(box, static_cast<int>(j / 3), static_cast<int>(j % 3), Qt::AlignLeft);
    }
    grid->setColumnStretch(3, 1);  // keeps the three columns at the left

    // A long list scrolls in a panel of its own, so the mapping table above
    // keeps its room at any window size.
    auto* panel = new QScrollArea(page);
    panel->setObjectName(QStringLiteral("carryPanel"));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setWidgetResizable(true);
    panel->setWidget(grid_frame);
    ui::set_colours(panel->viewport(), QColor(palette::TEXT_DARK), page_bg);
    // Rounds up, so a row that is only partly filled counts: 7 boxes give (7 + 2) / 3 = 3 rows, 6
    // boxes give 2.
    const int rows = static_cast<int>((listed.size() + 2) / 3);
    const QCheckBox* first_box = grid_frame->findChild<QCheckBox*>();
    const int box_height = first_box ? first_box->sizeHint().height() : 0;
    // Up to five rows the panel is as high as the grid. Beyond that it shows five: the margins
    // above and below, five boxes and the four gaps between them. Boxes 20 pixels high give 2 +
    // 100 + 8 = 110.
    panel->setFixedHeight(rows <= CARRY_ROWS_SHOWN
                              ? grid_frame->sizeHint().height()
                              : 2 * 1 + CARRY_ROWS_SHOWN * box_height + (CARRY_ROWS_SHOWN - 1) * 2);
    ui::stack(column, panel, {}, ui::Place::fill);
}

bool ColumnPage::validate() {
    // Compared with the mapping as it stood before this press, so a list moved
    // away and back keeps its confidence.
    ColumnMap& col_map = state_.choices.col_map;
    const ColumnMap before = col_map;
    for (const auto& [field, var] : col_vars) {
        // "(Not mapped)" is turned into an empty optional, so the label text never enters
        // `col_map` as if it were a column name.
        const std::string chosen = to_utf8(var->value());
        col_map[field] =
            hand_choice(mapping_of(before, field),
                        chosen == NOT_MAPPED ? std::nullopt : std::optional<std::string>(chosen));
    }
    // Asks about the mapping just written, not the one the page opened with. The choices are
    // stored by now and stay so even if the user answers no; the next press compares with them.
    QStringList missing;
    for (std::string_view critical : unmapped_critical_fields(col_map))
        missing << to_qstring(critical);
    if (!missing.isEmpty()) {
        const QString text =
            QStringLiteral(
                "The following fields are not mapped:\n%1\n\n%2\n"
                "Continue anyway?")
                .arg(missing.join(QStringLiteral(", ")), to_qstring(CRITICAL_FIELDS_NOTE));
        if (!ctx_.dialogs.ask_yes_no(&ctx_.window, QStringLiteral("Unmapped Critical Fields"),
                                     text)) {
            // To the list of the first field asked about.
            for (auto* row : findChildren<QFrame*>(QStringLiteral("mappingRow"))) {
                // Both texts come from to_qstring() of the field name, here and in
                // _mapping_list_row(), so they compare equal. The label would not do, since it
                // carries " *".
                if (row->property("field").toString() == missing.front()) {
                    if (auto* list = row->findChild<QComboBox*>(QStringLiteral("mappingList")))
                        list->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
            return false;
        }
    }
    return true;
}

}  // namespace kestrune
