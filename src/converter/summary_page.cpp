// Step 4: the per-facility summary, the output path and the export.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "conversion/facility_stats.hpp"
#include "conversion/messages.hpp"
#include "converter/converter_app.hpp"
#include "converter/file_path.hpp"
#include "converter/output_location.hpp"
#include "converter/palette.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "text/number_text.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {

namespace {

constexpr const char* DESCRIPTION =
    "Review before exporting. This summary will also be saved as a second "
    "sheet in the output file for your records.";

constexpr const char* OUTPUT_NAME = "inventory_master.xlsx";

// One line of the summary table: a label per column, of the column's width,
// inner space 6 across and `inner_v` down.
QFrame* table_line(QWidget* parent, const SummaryLine& texts, const QFont& font, const QColor& fg,
                   const QColor& bg, int inner_v) {
    QFrame* row = ui::frame(parent, bg);
    auto* line = ui::row_layout(row);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QLabel* cell = ui::label(row, to_qstring(texts[i]), font, fg, bg);
        ui::set_label_box(cell, SUMMARY_COLUMNS[i].chars, 6, inner_v);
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
    _keep_optional.clear();
    for (const auto& [column, flag] : carry_vars) {
        if (flag->value()) _keep_optional.push_back(column);
    }
    auto built = std::make_shared<Conversion>();
    const auto build = [built, table = &*src_df,
                        choices = conversion_choices()](WorkProgress& progress) {
        *built = convert(*table, choices, &progress);
    };
    // Cancelled, the wizard stays on the page it was on.
    const auto show = [this, built](const WorkOutcome& outcome) {
        if (outcome.kind == WorkOutcome::Kind::failed)
            dialogs().error(this, QStringLiteral("Conversion Failed"), outcome.error);
        if (outcome.kind != WorkOutcome::Kind::done) return;
        _conversion = std::move(*built);
        _build_summary_page(_conversion.summary, _conversion.problems);
    };
    work->start(QStringLiteral("Building rows"), build, show);
}

void ConverterApp::_build_summary_page(const ConversionSummary& summary,
                                       std::vector<Problem> problems) {
    _clear();
    _set_step(4, QStringLiteral("Export →"));
    status_var.set(QStringLiteral("Review the summary then export."));

    QFrame* page =
        ui::titled_page(content, ui::space(30, 18), "Conversion Summary", DESCRIPTION, 12);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    _build_summary_table(page, summary);

    if (summary.unmapped_warning)
        add_warning(column, page, "unmappedWarning", to_qstring(*summary.unmapped_warning), 8);
    if (summary.duplicate_warning)
        add_warning(column, page, "duplicateWarning", to_qstring(*summary.duplicate_warning), 2);
    ui::stack(column, ui::rule(page, QColor(palette::DIVIDER), 1), ui::space_v(12, 8),
              ui::Place::fill);

    _build_output_row(page);
    ui::stack(column,
              ui::grey_text(page,
                            QStringLiteral("Output includes two sheets: 'Inventory' (ready for the "
                                           "screening engine) and 'Conversion Summary'."),
                            8),
              ui::space_v(4, 0));
    _build_review_row(page, summary, std::move(problems));
    _build_save_profile_button(page);
    column->addStretch(1);
}

void ConverterApp::_build_summary_table(QWidget* page, const ConversionSummary& summary) {
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    const QColor band(palette::BRAND_DARK);
    SummaryLine titles;
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = SUMMARY_COLUMNS[i].title;
    ui::stack(column, table_line(page, titles, ui::arial(9, true), QColor(palette::WHITE), band, 5),
              {}, ui::Place::fill);

    QFrame* table = ui::frame(page, QColor(palette::PAGE_BG), true);
    table->setObjectName(QStringLiteral("summaryTable"));
    auto* table_rows = ui::column_layout(table);
    for (std::size_t i = 0; i < summary.facilities.size(); ++i) {
        const FacilitySummary& f = summary.facilities[i];
        const QColor bg(i % 2 == 0 ? palette::WHITE : palette::LIGHT_BG);
        QFrame* row = table_line(table, summary_line(summary, f), ui::arial(9),
                                 QColor(palette::TEXT_DARK), bg, 5);
        row->setObjectName(QStringLiteral("summaryRow"));
        auto* status = static_cast<QLabel*>(row->layout()->itemAt(5)->widget());
        status->setFont(ui::arial(9, true));
        ui::set_colours(status, QColor(f.ready ? palette::GREEN_FG : palette::AMBER_FG), bg);
        ui::stack(table_rows, row, {}, ui::Place::fill);
    }
    QFrame* total = table_line(table, total_line(summary), ui::arial(9, true), band,
                               QColor(palette::LIGHT_BG), 4);
    total->setObjectName(QStringLiteral("summaryTotalRow"));
    ui::stack(table_rows, total, {}, ui::Place::fill);
    ui::stack(column, table, {}, ui::Place::fill);
}

void ConverterApp::_build_output_row(QWidget* page) {
    if (out_path_var.value().isEmpty()) {
        out_path_var.set(
            QDir::toNativeSeparators(QDir(default_save_folder()).filePath(OUTPUT_NAME)));
    }
    const QColor page_bg(palette::PAGE_BG);
    const QColor text_dark(palette::TEXT_DARK);
    QFrame* out_row = ui::frame(page, page_bg);
    auto* out_line = ui::row_layout(out_row);
    ui::line_up(
        out_line,
        ui::label(out_row, QStringLiteral("Save As:"), ui::arial(9, true), text_dark, page_bg),
        {0, 10, 0, 0});
    QLineEdit* path_entry = ui::entry(out_row, ui::arial(9), {55, 4, QColor()});
    path_entry->setObjectName(QStringLiteral("outputPathEntry"));
    path_entry->setAccessibleName(QStringLiteral("Save as"));
    out_path_var.bind(path_entry);
    ui::line_up(out_line, path_entry, {0, 10, 0, 0});
    QPushButton* change = ui::flat_button(out_row, QStringLiteral("Change…"), ui::arial(8),
                                          {text_dark, QColor(palette::BUTTON_GREY), 10, 4}, true);
    change->setObjectName(QStringLiteral("changeButton"));
    ui::keyboard(change, QStringLiteral("Change the output file"),
                 QKeySequence(Qt::ALT | Qt::Key_C));
    ui::on_click(change, [this] { _choose_output(); });
    ui::line_up(out_line, change);
    out_line->addStretch(1);
    ui::stack(static_cast<QVBoxLayout*>(page->layout()), out_row, {}, ui::Place::fill);
}

void ConverterApp::_choose_output() {
    SaveFileRequest req;
    req.title = QStringLiteral("Save inventory_master as…");
    req.default_suffix = QStringLiteral("xlsx");
    req.filter = QStringLiteral("Excel Workbook (*.xlsx)");
    req.initial_path =
        QDir(folders_.save.isEmpty() ? QDir::homePath() : folders_.save).filePath(OUTPUT_NAME);
    if (auto chosen = dialogs().save_file(this, req)) {
        out_path_var.set(*chosen);
        // The save dialog has asked about replacing it already.
        confirmed_output_ = QFileInfo(*chosen).absoluteFilePath();
    }
}

void ConverterApp::_set_export_button(const QString& text, const QColor& face, bool enabled) {
    btn_next->setEnabled(enabled);
    btn_next->setText(text);
    ui::set_button_colours(btn_next, QColor(palette::WHITE), face);
}

void ConverterApp::_do_export() {
    const auto back_to_entry = [this] { _focus_on("outputPathEntry"); };
    const QString typed = to_qstring(trimmed_utf8(out_path_var.value()));
    if (typed.isEmpty()) {
        dialogs().warning(this, QStringLiteral("No Path"),
                          to_qstring(SAVE_LOCATION_MISSING));
        back_to_entry();
        return;
    }
    const QString shown_path = resolve_output_path(typed, src_file_path.value());
    const QFileInfo target(shown_path);
    if (target.exists() && target.absoluteFilePath() != confirmed_output_) {
        const QString question =
            QStringLiteral("\"%1\" already exists in %2.\n\nReplace it?")
                .arg(target.fileName(), QDir::toNativeSeparators(target.absolutePath()));
        if (!dialogs().ask_yes_no(this, QStringLiteral("Replace File?"), question)) {
            back_to_entry();
            return;
        }
    }

    const auto write = [this, path = to_utf8(shown_path),
                        source = file_system_path(src_file_path.value())](
                           WorkProgress& progress) {
        write_inventory_master(path, _conversion, source, &progress);
    };
    const auto report = [this, shown_path, back_to_entry](const WorkOutcome& outcome) {
        if (outcome.kind != WorkOutcome::Kind::done) {
            _set_export_button(QStringLiteral("Export →"), QColor(palette::BRAND_ACCENT), true);
            if (outcome.kind == WorkOutcome::Kind::cancelled) {
                status_var.set(QStringLiteral("Export cancelled; no file was changed."));
                return;
            }
            dialogs().error(this, QStringLiteral("Export Failed"),
                            to_qstring(SAVE_FAILURE_PREFIX) + outcome.error);
            back_to_entry();
            return;
        }
        _export_done(shown_path);
    };
    if (!work->start(QStringLiteral("Writing"), write, report)) return;
    _set_export_button(QStringLiteral("Exporting…"), QColor(palette::EXPORTING_GREY), false);
}

void ConverterApp::_export_done(const QString& shown_path) {
    confirmed_output_ = QFileInfo(shown_path).absoluteFilePath();
    folders_.save = QFileInfo(shown_path).absolutePath();
    _set_export_button(QStringLiteral("Done  ✓"), QColor(palette::GREEN_FG), true);
    _save_profile_automatically();
    const QString count = to_qstring(text::with_thousands(_conversion.rows.size()));
    const QString file_name = QFileInfo(shown_path).fileName();
    status_var.set(to_qstring(exported_text(_conversion.rows.size(), to_utf8(file_name))));

    const QString report =
        QStringLiteral(
            "%1 saved successfully.\n\nRows:    %2\nOutput:  %3\n\nOpen the output folder?")
            .arg(file_name, count, shown_path);
    if (!dialogs().ask_yes_no(this, QStringLiteral("Export Complete"), report)) return;
    if (!dialogs().open_folder(QFileInfo(shown_path).absolutePath())) {
        status_var.set(QStringLiteral("The file is saved at %1; the output folder could not be "
                                      "opened.")
                           .arg(shown_path));
    }
}

}  // namespace kestrune
