// Step 4: the per-facility summary, the output path and the export.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <exception>

#include "conversion/facility_stats.hpp"
#include "converter/converter_app.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {

namespace {

constexpr const char* OUTPUT_NAME = "inventory_master.xlsx";

// Widths of the summary table's six columns, in characters.
constexpr int COLUMN_CHARS[6] = {22, 7, 14, 26, 12, 13};

const QColor BUTTON_GREY("#b0bec5");
const QColor EXPORTING_GREY("#aaaaaa");

// One line of the summary table: six labels of the table's column widths,
// inner space 6 across and `inner_v` down.
QFrame* table_line(QWidget* parent, const QStringList& texts, const QFont& font, const QColor& fg,
                   const QColor& bg, int inner_v) {
    QFrame* row = ui::frame(parent, bg);
    auto* line = ui::row_layout(row);
    for (int i = 0; i < 6; ++i) {
        QLabel* cell = ui::label(row, texts[i], font, fg, bg);
        ui::set_label_box(cell, COLUMN_CHARS[i], 6, inner_v);
        line->addWidget(cell);
    }
    line->addStretch(1);
    return row;
}

// A warning line below the table, `above` pixels under what comes before it.
void add_warning(QVBoxLayout* column, QWidget* page, const char* name, const QString& text,
                 int above) {
    QLabel* warning = ui::label(page, text, ui::arial(8, true), QColor(palette::AMBER_FG),
                                QColor(palette::PAGE_BG));
    warning->setObjectName(QString::fromLatin1(name));
    ui::stack(column, warning, ui::space_v(above, 0));
}

}  // namespace

void ConverterApp::_show_summary_page() {
    _clear();
    _set_step(4, QStringLiteral("Export →"));
    status_var.set(QStringLiteral("Review the summary then export."));

    _keep_optional.clear();
    for (const auto& [column, flag] : carry_vars) {
        if (flag->value()) _keep_optional.push_back(column);
    }
    _rows = build_output_rows(*src_df, col_map, fac_col, fac_map, trimmed_utf8(single_fac.value()),
                              _keep_optional);

    QStringList unmapped;
    for (std::string_view f : unmapped_mandatory_fields(col_map)) unmapped << to_qstring(f);
    const QString unmapped_text = unmapped.join(QStringLiteral(", "));
    const QString mapped_text = QStringLiteral("%1 / 10").arg(mapped_count(col_map));
    const FacilityStats stats = compute_facility_stats(_rows, col_map);
    std::size_t total_rows = 0;
    std::size_t total_dups = 0;
    for (const FacilityEntry& f : stats) {
        total_rows += f.count;
        total_dups += f.duplicates;
    }

    const QColor page_bg(palette::PAGE_BG);
    const QColor band(palette::BRAND_DARK);
    QFrame* page = ui::page_frame(content, ui::space(30, 18));
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    ui::stack(column, ui::heading(page, QStringLiteral("Conversion Summary")));
    ui::stack(
        column,
        ui::grey_text(page,
                      QStringLiteral("Review before exporting. This summary will also be saved "
                                     "as a second sheet in the output file for your records."),
                      9),
        ui::space_v(3, 12));

    ui::stack(column,
              table_line(page,
                         {QStringLiteral("Facility / Asset"), QStringLiteral("Rows"),
                          QStringLiteral("Fields Mapped"), QStringLiteral("Unmapped Mandatory"),
                          QStringLiteral("Dup. Serials"), QStringLiteral("Status")},
                         ui::arial(9, true), QColor(palette::WHITE), band, 5),
              {}, ui::Place::fill);

    QFrame* table = ui::frame(page, page_bg, true);
    table->setObjectName(QStringLiteral("summaryTable"));
    auto* table_rows = ui::column_layout(table);
    const QColor text_dark(palette::TEXT_DARK);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const FacilityEntry& f = stats[i];
        const bool ready = is_ready(col_map, f);
        const QColor bg(i % 2 == 0 ? palette::WHITE : palette::LIGHT_BG);
        QFrame* row = table_line(table,
                                 {to_qstring(f.asset), QString::number(f.count), mapped_text,
                                  unmapped.isEmpty() ? QStringLiteral("None") : unmapped_text,
                                  QString::number(f.duplicates),
                                  ready ? QStringLiteral("Ready") : QStringLiteral("Review")},
                                 ui::arial(9), text_dark, bg, 5);
        row->setObjectName(QStringLiteral("summaryRow"));
        auto* status = static_cast<QLabel*>(row->layout()->itemAt(5)->widget());
        status->setFont(ui::arial(9, true));
        ui::set_colours(status, QColor(ready ? palette::GREEN_FG : palette::AMBER_FG), bg);
        ui::stack(table_rows, row, {}, ui::Place::fill);
    }
    QFrame* total = table_line(table,
                               {QStringLiteral("TOTAL"), QString::number(total_rows), QString(),
                                QString(), QString::number(total_dups), QString()},
                               ui::arial(9, true), band, QColor(palette::LIGHT_BG), 4);
    total->setObjectName(QStringLiteral("summaryTotalRow"));
    ui::stack(table_rows, total, {}, ui::Place::fill);
    ui::stack(column, table, {}, ui::Place::fill);

    if (!unmapped.isEmpty()) {
        add_warning(column, page, "unmappedWarning",
                    QStringLiteral("⚠  Unmapped fields: %1  — these columns will be blank in the "
                                   "output.")
                        .arg(unmapped_text),
                    8);
    }
    if (total_dups != 0) {
        add_warning(column, page, "duplicateWarning",
                    QStringLiteral("⚠  %1 duplicate serial number(s) detected. Review before "
                                   "uploading.")
                        .arg(total_dups),
                    2);
    }
    ui::stack(column, ui::rule(page, QColor(palette::DIVIDER), 1), ui::space_v(12, 8),
              ui::Place::fill);

    if (out_path_var.value().isEmpty()) {
        out_path_var.set(QDir::toNativeSeparators(
            QDir(QDir::homePath()).filePath(QStringLiteral("Desktop/") + OUTPUT_NAME)));
    }
    QFrame* out_row = ui::frame(page, page_bg);
    auto* out_line = ui::row_layout(out_row);
    ui::line_up(
        out_line,
        ui::label(out_row, QStringLiteral("Save As:"), ui::arial(9, true), text_dark, page_bg),
        {0, 10, 0, 0});
    QLineEdit* path_entry = ui::entry(out_row, ui::arial(9), {55, 4, QColor()});
    path_entry->setObjectName(QStringLiteral("outputPathEntry"));
    out_path_var.bind(path_entry);
    ui::line_up(out_line, path_entry, {0, 10, 0, 0});
    QPushButton* change = ui::flat_button(out_row, QStringLiteral("Change…"), ui::arial(8),
                                          {text_dark, BUTTON_GREY, 10, 4}, true);
    change->setObjectName(QStringLiteral("changeButton"));
    ui::on_click(change, [this] { _choose_output(); });
    ui::line_up(out_line, change);
    out_line->addStretch(1);
    ui::stack(column, out_row, {}, ui::Place::fill);

    ui::stack(column,
              ui::grey_text(page,
                            QStringLiteral("Output includes two sheets: 'Inventory' (ready for the "
                                           "screening engine) and 'Conversion Summary'."),
                            8),
              ui::space_v(4, 0));
    column->addStretch(1);
}

void ConverterApp::_choose_output() {
    SaveFileRequest req;
    req.title = QStringLiteral("Save inventory_master as…");
    req.default_suffix = QStringLiteral("xlsx");
    req.filter = QStringLiteral("Excel Workbook (*.xlsx)");
    req.initial_path = QDir(QDir::homePath()).filePath(OUTPUT_NAME);
    if (auto chosen = dialogs().save_file(this, req)) out_path_var.set(*chosen);
}

void ConverterApp::_do_export() {
    const std::string path = trimmed_utf8(out_path_var.value());
    if (path.empty()) {
        dialogs().warning(this, QStringLiteral("No Path"),
                          QStringLiteral("Please specify a save location."));
        return;
    }
    const QColor white(palette::WHITE);
    try {
        btn_next->setEnabled(false);
        btn_next->setText(QStringLiteral("Exporting…"));
        ui::set_button_colours(btn_next, white, EXPORTING_GREY);
        // Draw the busy button before the window blocks on the write.
        QCoreApplication::processEvents();
        ui::BusyCursor busy;
        write_inventory_master(path, _rows, col_map, fac_col, trimmed_utf8(single_fac.value()),
                               _keep_optional,
                               QFile::encodeName(src_file_path.value()).toStdString());
    } catch (const std::exception& e) {
        btn_next->setEnabled(true);
        btn_next->setText(QStringLiteral("Export →"));
        ui::set_button_colours(btn_next, white, QColor(palette::BRAND_ACCENT));
        dialogs().error(this, QStringLiteral("Export Failed"),
                        QStringLiteral("Could not save file:\n") + QString::fromUtf8(e.what()));
        return;
    }
    btn_next->setEnabled(true);
    btn_next->setText(QStringLiteral("Done  ✓"));
    ui::set_button_colours(btn_next, white, QColor(palette::GREEN_FG));
    const QString shown_path = to_qstring(path);
    const QString count = with_thousands(_rows.size());
    status_var.set(
        QStringLiteral("Exported %1 rows → %2").arg(count, QFileInfo(shown_path).fileName()));

    const QString report = QStringLiteral(
                               "inventory_master.xlsx saved successfully.\n\nRows:    %1\nOutput:  "
                               "%2\n\nOpen the output folder?")
                               .arg(count, shown_path);
    if (!dialogs().ask_yes_no(this, QStringLiteral("Export Complete"), report)) return;
    if (!dialogs().open_folder(QFileInfo(shown_path).absolutePath())) {
        status_var.set(QStringLiteral("The file is saved at %1; the output folder could not be "
                                      "opened.")
                           .arg(shown_path));
    }
}

}  // namespace kestrune
