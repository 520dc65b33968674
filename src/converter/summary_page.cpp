// Step 4: the per-facility summary, the output path and the export.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <exception>

#include "conversion/facility_stats.hpp"
#include "converter/converter_app.hpp"
#include "converter/page_widgets.hpp"
#include "converter/palette.hpp"
#include "text/utf8.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune {

namespace {

constexpr const char* OUTPUT_NAME = "inventory_master.xlsx";

// Widths of the summary table's six columns, in characters.
constexpr int COLUMN_CHARS[6] = {22, 7, 14, 26, 12, 13};

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::string trimmed(const QString& s) { return std::string(text::trim(s.toStdString())); }

// Counts in the export report carry thousands separators.
QString with_separators(std::size_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }

// One line of the summary table: six labels of the table's column widths.
QFrame* table_line(QWidget* parent, const QStringList& texts, const QFont& f, const char* fg,
                   const char* bg, int pady) {
    auto* row = new QFrame(parent);
    widgets::paint(row, fg, bg);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto* l = widgets::label(row, texts[i], f, fg, bg);
        widgets::set_chars_wide(l, COLUMN_CHARS[i], 6, pady);
        lay->addWidget(l);
    }
    lay->addStretch(1);
    return row;
}

// Keeps the wait cursor up while a file is written.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void ConverterApp::_show_summary_page() {
    _clear();
    _set_step(4, QStringLiteral("Export →"));
    status_var.set(QStringLiteral("Review the summary then export."));

    _keep_optional.clear();
    for (const auto& [column, flag] : carry_vars)
        if (flag->value()) _keep_optional.push_back(column);
    _rows = build_output_rows(*src_df, col_map, fac_col, fac_map, trimmed(single_fac.value()),
                              _keep_optional);

    const std::vector<std::string_view> unmapped = unmapped_mandatory_fields(col_map);
    QStringList unmapped_names;
    for (auto f : unmapped) unmapped_names << q(f);
    const QString unmapped_text = unmapped_names.join(QStringLiteral(", "));
    const QString mapped_text = QStringLiteral("%1 / 10").arg(mapped_count(col_map));
    const FacilityStats stats = compute_facility_stats(_rows, col_map);
    std::size_t total_rows = 0;
    std::size_t total_dups = 0;
    for (const auto& f : stats) {
        total_rows += f.count;
        total_dups += f.duplicates;
    }

    QFrame* page = widgets::page_frame(content);
    auto* v = static_cast<QVBoxLayout*>(page->layout());
    v->addWidget(widgets::label(page, QStringLiteral("Conversion Summary"),
                                widgets::font(13, widgets::Bold), palette::BRAND_DARK,
                                palette::PAGE_BG));
    v->addSpacing(3);
    v->addWidget(widgets::label(page,
                                QStringLiteral("Review before exporting. This summary will also be "
                                               "saved as a second sheet in the output file for "
                                               "your records."),
                                widgets::font(9), palette::TEXT_GREY, palette::PAGE_BG));
    v->addSpacing(12);

    v->addWidget(table_line(page,
                            {QStringLiteral("Facility / Asset"), QStringLiteral("Rows"),
                             QStringLiteral("Fields Mapped"), QStringLiteral("Unmapped Mandatory"),
                             QStringLiteral("Dup. Serials"), QStringLiteral("Status")},
                            widgets::font(9, widgets::Bold), palette::WHITE, palette::BRAND_DARK,
                            5));

    auto* table = new QFrame(page);
    table->setObjectName(QStringLiteral("summary_table"));
    widgets::paint(table, palette::TEXT_DARK, palette::PAGE_BG);
    table->setFrameShape(QFrame::Box);
    table->setLineWidth(1);
    auto* tv = new QVBoxLayout(table);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const FacilityEntry& f = stats[i];
        const bool ready = is_ready(col_map, f);
        const char* bg = i % 2 == 0 ? palette::WHITE : palette::LIGHT_BG;
        QFrame* row = table_line(table,
                                 {q(f.asset), QString::number(f.count), mapped_text,
                                  unmapped.empty() ? QStringLiteral("None") : unmapped_text,
                                  QString::number(f.duplicates),
                                  ready ? QStringLiteral("Ready") : QStringLiteral("Review")},
                                 widgets::font(9), palette::TEXT_DARK, bg, 5);
        row->setObjectName(QStringLiteral("facility_row"));
        auto* status = static_cast<QLabel*>(row->layout()->itemAt(5)->widget());
        status->setFont(widgets::font(9, widgets::Bold));
        widgets::paint(status, ready ? palette::GREEN_FG : palette::AMBER_FG, bg);
        tv->addWidget(row);
    }
    QFrame* total =
        table_line(table,
                   {QStringLiteral("TOTAL"), QString::number(total_rows), QString(), QString(),
                    QString::number(total_dups), QString()},
                   widgets::font(9, widgets::Bold), palette::BRAND_DARK, palette::LIGHT_BG, 4);
    total->setObjectName(QStringLiteral("total_row"));
    tv->addWidget(total);
    v->addWidget(table);

    if (!unmapped.empty()) {
        v->addSpacing(8);
        auto* w =
            widgets::label(page,
                           QStringLiteral("⚠  Unmapped fields: %1  — these columns will be "
                                          "blank in the output.")
                               .arg(unmapped_text),
                           widgets::font(8, widgets::Bold), palette::AMBER_FG, palette::PAGE_BG);
        w->setObjectName(QStringLiteral("unmapped_warning"));
        v->addWidget(w);
    }
    if (total_dups != 0) {
        v->addSpacing(2);
        auto* w =
            widgets::label(page,
                           QStringLiteral("⚠  %1 duplicate serial number(s) detected. "
                                          "Review before uploading.")
                               .arg(total_dups),
                           widgets::font(8, widgets::Bold), palette::AMBER_FG, palette::PAGE_BG);
        w->setObjectName(QStringLiteral("duplicate_warning"));
        v->addWidget(w);
    }

    v->addSpacing(12);
    v->addWidget(widgets::divider(page));
    v->addSpacing(8);

    if (out_path_var.value().isEmpty())
        out_path_var.set(QDir::toNativeSeparators(
            QDir(QDir::homePath()).filePath(QStringLiteral("Desktop/") + OUTPUT_NAME)));

    auto* out_row = new QFrame(page);
    widgets::paint(out_row, palette::TEXT_DARK, palette::PAGE_BG);
    auto* h = new QHBoxLayout(out_row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(widgets::label(out_row, QStringLiteral("Save As:"),
                                widgets::font(9, widgets::Bold), palette::TEXT_DARK,
                                palette::PAGE_BG));
    h->addSpacing(10);
    auto* entry = new QLineEdit(out_row);
    entry->setObjectName(QStringLiteral("out_path_entry"));
    entry->setFont(widgets::font(9));
    entry->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 4px 2px; }")
                             .arg(palette::TEXT_GREY));
    entry->setFixedWidth(QFontMetrics(entry->font()).averageCharWidth() * 55 + 6);
    out_path_var.bind(entry);
    h->addWidget(entry);
    h->addSpacing(10);
    auto* change = widgets::flat_button(out_row, QStringLiteral("Change…"), widgets::font(8),
                                        palette::TEXT_DARK, "#b0bec5", 10, 4);
    change->setObjectName(QStringLiteral("change_button"));
    connect(change, &QPushButton::clicked, this, [this] { _choose_output(); });
    h->addWidget(change);
    h->addStretch(1);
    v->addWidget(out_row);

    v->addSpacing(4);
    v->addWidget(widgets::label(page,
                                QStringLiteral("Output includes two sheets: 'Inventory' (ready for "
                                               "the screening engine) and 'Conversion Summary'."),
                                widgets::font(8), palette::TEXT_GREY, palette::PAGE_BG));
    v->addStretch(1);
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
    const std::string path = trimmed(out_path_var.value());
    if (path.empty()) {
        dialogs().warning(this, QStringLiteral("No Path"),
                          QStringLiteral("Please specify a save location."));
        return;
    }
    try {
        btn_next->setEnabled(false);
        btn_next->setText(QStringLiteral("Exporting…"));
        widgets::set_face(btn_next, "#aaaaaa");
        // Draw the busy button before the window blocks on the write.
        QCoreApplication::processEvents();
        WaitCursor busy;
        write_inventory_master(path, _rows, col_map, fac_col, trimmed(single_fac.value()),
                               _keep_optional);
    } catch (const std::exception& e) {
        btn_next->setEnabled(true);
        btn_next->setText(QStringLiteral("Export →"));
        widgets::set_face(btn_next, palette::BRAND_ACCENT);
        dialogs().error(this, QStringLiteral("Export Failed"),
                        QStringLiteral("Could not save file:\n") + QString::fromUtf8(e.what()));
        return;
    }
    btn_next->setEnabled(true);
    btn_next->setText(QStringLiteral("Done  ✓"));
    widgets::set_face(btn_next, palette::GREEN_FG);
    const QString shown_path = QString::fromStdString(path);
    const QString count = with_separators(_rows.size());
    status_var.set(
        QStringLiteral("Exported %1 rows → %2").arg(count, QFileInfo(shown_path).fileName()));

    const QString report = QStringLiteral(
                               "inventory_master.xlsx saved successfully.\n\nRows:    %1\nOutput:  "
                               "%2\n\nOpen the output folder?")
                               .arg(count, shown_path);
    if (!dialogs().ask_yes_no(this, QStringLiteral("Export Complete"), report)) return;
    if (!dialogs().open_folder(QFileInfo(shown_path).absolutePath()))
        status_var.set(QStringLiteral("The file is saved at %1; the output folder could not be "
                                      "opened.")
                           .arg(shown_path));
}

}  // namespace kestrune
