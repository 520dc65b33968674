// Step 3: review and correct the column mapping, pick carried columns.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QStringList>

#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {

namespace {

constexpr const char* NOT_MAPPED = "(Not mapped)";
constexpr const char* AUTO_GREY = "#e8e8e8";

// Column widths of the mapping table, in characters: field, source, match.
constexpr int FIELD_CHARS = 26;
constexpr int SOURCE_CHARS = 32;
constexpr int MATCH_CHARS = 10;
constexpr int STOCK_STATUS_CHARS = 14;

struct Band {
    QColor bg;
    QColor fg;
    QString text;
};

Band band_of(const FieldMapping& m) {
    if (!m.column) return {QColor(palette::RED_BG), QColor(palette::RED_FG), QStringLiteral("—")};
    const QString pct = QStringLiteral("%1%").arg(m.confidence);
    if (m.confidence >= 75) return {QColor(palette::GREEN_BG), QColor(palette::GREEN_FG), pct};
    return {QColor(palette::AMBER_BG), QColor(palette::AMBER_FG), pct};
}

// One line of the mapping table: a frame in `bg` whose widgets stand side by side.
QFrame* table_row(QWidget* parent, const QColor& bg) {
    QFrame* row = ui::frame(parent, bg);
    ui::row_layout(row);
    return row;
}

QHBoxLayout* line_of(QFrame* row) { return static_cast<QHBoxLayout*>(row->layout()); }

// A label `chars` wide with inner space (h, v), added to the right of the row.
QLabel* add_cell(QFrame* row, const QString& text, const QFont& font, const QColor& fg,
                 const QColor& bg, int chars, int inner_h, int inner_v) {
    QLabel* cell = ui::label(row, text, font, fg, bg);
    ui::set_label_box(cell, chars, inner_h, inner_v);
    line_of(row)->addWidget(cell);
    return cell;
}

// The read-only list of "(Not mapped)" and every source column, bound to `var`,
// added to the right of the row.
void add_mapping_list(QFrame* row, const std::vector<std::string>& headers, const FieldMapping& m,
                      BoundText& var) {
    QComboBox* list = ui::drop_down(row, ui::arial(9), SOURCE_CHARS);
    list->setObjectName(QStringLiteral("mappingList"));
    list->addItem(QString::fromUtf8(NOT_MAPPED));
    for (const auto& h : headers) list->addItem(to_qstring(h));
    var.set(m.column ? to_qstring(*m.column) : QString::fromUtf8(NOT_MAPPED));
    var.bind(list);
    ui::line_up(line_of(row), list, {4, 6, 4, 4});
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

}  // namespace

void ConverterApp::_mapping_auto_row(QFrame* row, const QString& bg, const QString& label_text,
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

void ConverterApp::_show_column_page() {
    _clear();
    _set_step(3);
    status_var.set(QStringLiteral("Review column mapping. Adjust any mismatches."));

    const QColor page_bg(palette::PAGE_BG);
    const QColor band(palette::BRAND_DARK);
    QFrame* page = ui::page_frame(content, ui::space(30, 18));
    auto* column = static_cast<QVBoxLayout*>(page->layout());

    ui::stack(column, ui::heading(page, QStringLiteral("Column Mapping Review")));
    ui::stack(column,
              ui::grey_text(page,
                            QStringLiteral("Verify how your source columns map to the Inventory "
                                           "Master. Use the dropdowns to correct any mismatches."),
                            9),
              ui::space_v(3, 8));

    QFrame* legend = ui::frame(page, page_bg);
    auto* legend_line = ui::row_layout(legend);
    add_swatch(legend_line, legend, QColor(palette::GREEN_BG), QStringLiteral("High confidence"));
    add_swatch(legend_line, legend, QColor(palette::AMBER_BG), QStringLiteral("Review suggested"));
    add_swatch(legend_line, legend, QColor(palette::RED_BG),
               QStringLiteral("Not mapped — action required"));
    add_swatch(legend_line, legend, QColor(AUTO_GREY), QStringLiteral("Automatic"));
    ui::stack(column, legend, ui::space_v(0, 8));

    QFrame* header = table_row(page, band);
    const std::pair<const char*, int> titles[] = {{"Inventory Master Field", FIELD_CHARS},
                                                  {"Mapped From Source Column", SOURCE_CHARS},
                                                  {"Match", MATCH_CHARS}};
    for (auto [title, chars] : titles) {
        add_cell(header, QString::fromUtf8(title), ui::arial(9, true), QColor(palette::WHITE), band,
                 chars, 8, 4);
    }
    line_of(header)->addStretch(1);
    ui::stack(column, header, {}, ui::Place::fill);

    ScrollablePanel panel = _make_scrollable(page, std::nullopt);
    panel.outer->setObjectName(QStringLiteral("mappingPanel"));
    ui::stack(column, panel.outer, ui::space_v(0, 6), ui::Place::fill, 1);
    auto* rows = static_cast<QVBoxLayout*>(panel.inner->layout());

    col_vars.clear();
    for (std::string_view field : MANDATORY_FIELDS) {
        const QString label_text = to_qstring(field) + QStringLiteral(" *");
        QFrame* row = nullptr;
        if (field == "Asset" || field == "Sample ID") {
            const QString source =
                field == "Sample ID" ? QStringLiteral("Auto-generated (sequential)")
                : fac_col ? QStringLiteral("Facility column: '%1'").arg(to_qstring(*fac_col))
                          : QStringLiteral("Manual: '%1'").arg(single_fac.value());
            row = table_row(panel.inner, QColor(AUTO_GREY));
            _mapping_auto_row(row, QString::fromUtf8(AUTO_GREY), label_text, source,
                              QStringLiteral("Auto"));
        } else {
            const FieldMapping m = mapping_of(col_map, field);
            const Band b = band_of(m);
            row = table_row(panel.inner, b.bg);
            row->setObjectName(QStringLiteral("mappingRow"));
            row->setProperty("field", to_qstring(field));
            add_cell(row, label_text, ui::arial(9, true), QColor(palette::BRAND_DARK), b.bg,
                     FIELD_CHARS, 10, 6);
            auto& var =
                col_vars.emplace_back(std::string(field), std::make_unique<BoundText>()).second;
            add_mapping_list(row, src_headers, m, *var);
            add_cell(row, b.text, ui::arial(8, true), b.fg, b.bg, MATCH_CHARS, 8, 0)
                ->setObjectName(QStringLiteral("matchLabel"));
            line_of(row)->addStretch(1);
        }
        ui::stack(rows, row, {}, ui::Place::fill);
    }

    const QColor divider(palette::DIVIDER);
    ui::stack(column, ui::rule(page, divider, 1), ui::space_v(6, 4), ui::Place::fill);
    ui::stack(
        column,
        ui::label(page, QStringLiteral("Stock Quantity (optional — used for spares analysis)"),
                  ui::arial(9, true), QColor(palette::BRAND_MID), page_bg));
    // Green whenever a column is mapped: the field is optional, any confidence will do.
    const FieldMapping stock = mapping_of(col_map, STOCK_QUANTITY);
    const QColor stock_bg(stock.column ? palette::GREEN_BG : palette::AMBER_BG);
    QFrame* stock_row = table_row(page, stock_bg);
    stock_row->setObjectName(QStringLiteral("mappingRow"));
    stock_row->setProperty("field", to_qstring(STOCK_QUANTITY));
    add_cell(stock_row, to_qstring(STOCK_QUANTITY), ui::arial(9, true), QColor(palette::BRAND_DARK),
             stock_bg, FIELD_CHARS, 10, 5);
    auto& stock_var =
        col_vars.emplace_back(std::string(STOCK_QUANTITY), std::make_unique<BoundText>()).second;
    add_mapping_list(stock_row, src_headers, stock, *stock_var);
    add_cell(
        stock_row,
        stock.column ? QStringLiteral("%1%").arg(stock.confidence) : QStringLiteral("Not detected"),
        ui::arial(8, true), QColor(stock.column ? palette::GREEN_FG : palette::AMBER_FG), stock_bg,
        STOCK_STATUS_CHARS, 8, 0)
        ->setObjectName(QStringLiteral("matchLabel"));
    line_of(stock_row)->addStretch(1);
    ui::stack(column, stock_row, ui::space_v(2, 0), ui::Place::fill);

    // Columns already used as a master field or as the facility are not offered;
    // the Stock Quantity column is, and starts ticked.
    std::vector<std::string> listed;
    for (const auto& h : src_headers) {
        bool used = fac_col && *fac_col == h;
        for (std::string_view f : MAPPABLE_FIELDS)
            used = used || mapping_of(col_map, f).column == h;
        if (!used) listed.push_back(h);
    }
    // With nothing to list, the selection of an earlier showing stays in force.
    if (listed.empty()) return;

    ui::stack(column, ui::rule(page, divider, 1), ui::space_v(6, 4), ui::Place::fill);
    ui::stack(column,
              ui::label(page, QStringLiteral("Additional columns to carry through (optional)"),
                        ui::arial(9, true), QColor(palette::TEXT_DARK), page_bg));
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
    grid->setHorizontalSpacing(2 * 6);
    grid->setVerticalSpacing(2 * 1);
    carry_vars.clear();
    for (std::size_t j = 0; j < listed.size(); ++j) {
        const bool is_stock = stock.column == listed[j];
        auto* box =
            new QCheckBox(is_stock ? to_qstring(listed[j]) + QStringLiteral("  ← Stock Quantity")
                                   : to_qstring(listed[j]),
                          grid_frame);
        box->setObjectName(QStringLiteral("carryBox"));
        box->setFont(ui::arial(8, is_stock));
        ui::set_colours(box, QColor(is_stock ? palette::BRAND_DARK : palette::TEXT_DARK), page_bg);
        auto& flag =
            carry_vars.emplace_back(listed[j], std::make_unique<BoundFlag>(is_stock)).second;
        flag->bind(box);
        grid->addWidget(box, static_cast<int>(j / 3), static_cast<int>(j % 3), Qt::AlignLeft);
    }
    grid->setColumnStretch(3, 1);  // keeps the three columns at the left
    ui::stack(column, grid_frame, {}, ui::Place::fill);
}

void ConverterApp::_validate_columns() {
    // Compared with the mapping as it stood before this press, so a list moved
    // away and back keeps its confidence.
    const ColumnMap before = col_map;
    for (const auto& [field, var] : col_vars) {
        const std::string chosen = to_utf8(var->value());
        if (chosen == NOT_MAPPED) {
            col_map[field] = FieldMapping{};
        } else if (mapping_of(before, field).column == chosen) {
            col_map[field] = mapping_of(before, field);
        } else {
            col_map[field] = FieldMapping{chosen, 100};
        }
    }
    QStringList missing;
    for (const char* critical : {"Make", "Model / Version", "Serial Number"}) {
        if (!mapping_of(col_map, critical).column) missing << QString::fromUtf8(critical);
    }
    if (!missing.isEmpty()) {
        const QString text = QStringLiteral(
                                 "The following fields are not mapped:\n%1\n\nThese are important "
                                 "for the screening engine.\nContinue anyway?")
                                 .arg(missing.join(QStringLiteral(", ")));
        if (!dialogs().ask_yes_no(this, QStringLiteral("Unmapped Critical Fields"), text)) return;
    }
    _show_summary_page();
}

}  // namespace kestrune
