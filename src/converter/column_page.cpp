// Step 3: review and correct the column mapping, pick carried columns.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "converter/converter_app.hpp"
#include "converter/page_widgets.hpp"
#include "converter/palette.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {

namespace {

constexpr const char* NOT_MAPPED = "(Not mapped)";
constexpr const char* AUTO_GREY = "#e8e8e8";

// Column widths of the mapping table, in characters: field, source, match.
constexpr int FIELD_CHARS = 26;
constexpr int SOURCE_CHARS = 32;
constexpr int MATCH_CHARS = 10;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

struct Band {
    const char* bg;
    const char* fg;
    QString text;
};

Band band_of(const FieldMapping& m) {
    if (!m.column) return {palette::RED_BG, palette::RED_FG, QStringLiteral("—")};
    QString pct = QStringLiteral("%1%").arg(m.confidence);
    if (m.confidence >= 75) return {palette::GREEN_BG, palette::GREEN_FG, pct};
    return {palette::AMBER_BG, palette::AMBER_FG, pct};
}

// A read-only list of "(Not mapped)" and every source column, bound to `var`.
QComboBox* mapping_combo(QWidget* parent, const std::vector<std::string>& headers,
                         const FieldMapping& m, BoundText& var) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("mapping_combo"));
    combo->setEditable(false);
    combo->setFont(widgets::font(9));
    combo->addItem(QString::fromUtf8(NOT_MAPPED));
    for (const auto& h : headers) combo->addItem(q(h));
    combo->setMinimumContentsLength(SOURCE_CHARS);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    var.set(m.column ? q(*m.column) : QString::fromUtf8(NOT_MAPPED));
    var.bind(combo);
    return combo;
}

// The frame of one row of the mapping table, laid out left to right.
QFrame* table_row(QWidget* parent, const char* bg) {
    auto* row = new QFrame(parent);
    widgets::paint(row, palette::TEXT_DARK, bg);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return row;
}

void add_combo(QFrame* row, QComboBox* combo) {
    auto* lay = static_cast<QHBoxLayout*>(row->layout());
    lay->addSpacing(4);
    lay->addWidget(combo);
    lay->addSpacing(6);
    lay->setAlignment(combo, Qt::AlignVCenter);
    combo->setContentsMargins(0, 4, 0, 4);
}

void add_swatch(QHBoxLayout* legend, QWidget* parent, const char* colour, const char* label) {
    auto* swatch = new QFrame(parent);
    swatch->setFixedSize(14, 12);
    swatch->setFrameShape(QFrame::Box);
    swatch->setLineWidth(1);
    widgets::paint(swatch, palette::TEXT_DARK, colour);
    legend->addWidget(swatch);
    legend->addSpacing(3);
    auto* text = widgets::label(parent, QString::fromUtf8(label), widgets::font(8),
                                palette::TEXT_DARK, palette::PAGE_BG);
    legend->addWidget(text);
    legend->addSpacing(14);
}

}  // namespace

void ConverterApp::_mapping_auto_row(QFrame* row, const QString& bg, const QString& label_text,
                                     const QString& source_text, const QString& badge_text) {
    const QByteArray bg_name = bg.toUtf8();
    widgets::paint(row, palette::TEXT_DARK, bg_name.constData());
    auto* lay = static_cast<QHBoxLayout*>(row->layout());
    auto* field = widgets::label(row, label_text, widgets::font(9, widgets::Bold),
                                 palette::BRAND_DARK, bg_name.constData());
    widgets::set_chars_wide(field, FIELD_CHARS, 10, 6);
    auto* source = widgets::label(row, source_text, widgets::font(9, widgets::Italic),
                                  palette::TEXT_GREY, bg_name.constData());
    widgets::set_chars_wide(source, SOURCE_CHARS, 6, 0);
    auto* badge =
        widgets::label(row, badge_text, widgets::font(8), palette::TEXT_GREY, bg_name.constData());
    widgets::set_chars_wide(badge, MATCH_CHARS, 8, 0);
    lay->addWidget(field);
    lay->addWidget(source);
    lay->addWidget(badge);
    lay->addStretch(1);
}

void ConverterApp::_show_column_page() {
    _clear();
    _set_step(3);
    status_var.set(QStringLiteral("Review column mapping. Adjust any mismatches."));

    QWidget* page = widgets::page_frame(content);
    auto* v = static_cast<QVBoxLayout*>(page->layout());

    v->addWidget(widgets::label(page, QStringLiteral("Column Mapping Review"),
                                widgets::font(13, widgets::Bold), palette::BRAND_DARK,
                                palette::PAGE_BG));
    v->addSpacing(3);
    v->addWidget(
        widgets::label(page,
                       QStringLiteral("Verify how your source columns map to the Inventory "
                                      "Master. Use the dropdowns to correct any mismatches."),
                       widgets::font(9), palette::TEXT_GREY, palette::PAGE_BG));
    v->addSpacing(8);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(0);
    add_swatch(legend, page, palette::GREEN_BG, "High confidence");
    add_swatch(legend, page, palette::AMBER_BG, "Review suggested");
    add_swatch(legend, page, palette::RED_BG, "Not mapped — action required");
    add_swatch(legend, page, AUTO_GREY, "Automatic");
    legend->addStretch(1);
    v->addLayout(legend);
    v->addSpacing(8);

    QFrame* header = table_row(page, palette::BRAND_DARK);
    const std::pair<const char*, int> titles[] = {{"Inventory Master Field", FIELD_CHARS},
                                                  {"Mapped From Source Column", SOURCE_CHARS},
                                                  {"Match", MATCH_CHARS}};
    for (auto [title, chars] : titles) {
        auto* l = widgets::label(header, QString::fromUtf8(title), widgets::font(9, widgets::Bold),
                                 palette::WHITE, palette::BRAND_DARK);
        widgets::set_chars_wide(l, chars, 8, 4);
        header->layout()->addWidget(l);
    }
    static_cast<QHBoxLayout*>(header->layout())->addStretch(1);
    v->addWidget(header);

    ScrollablePanel panel = _make_scrollable(page, std::nullopt);
    v->addWidget(panel.outer, 1);
    v->addSpacing(6);
    auto* rows = qobject_cast<QVBoxLayout*>(panel.inner->layout());
    if (!rows) {
        rows = new QVBoxLayout(panel.inner);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
    }

    col_vars.clear();
    for (std::string_view field : MANDATORY_FIELDS) {
        const QString label_text = q(field) + QStringLiteral(" *");
        if (field == "Asset") {
            QFrame* row = table_row(panel.inner, AUTO_GREY);
            QString source = fac_col ? QStringLiteral("Facility column: '%1'").arg(q(*fac_col))
                                     : QStringLiteral("Manual: '%1'").arg(single_fac.value());
            _mapping_auto_row(row, QString::fromUtf8(AUTO_GREY), label_text, source,
                              QStringLiteral("Auto"));
            rows->addWidget(row);
            continue;
        }
        if (field == "Sample ID") {
            QFrame* row = table_row(panel.inner, AUTO_GREY);
            _mapping_auto_row(row, QString::fromUtf8(AUTO_GREY), label_text,
                              QStringLiteral("Auto-generated (sequential)"),
                              QStringLiteral("Auto"));
            rows->addWidget(row);
            continue;
        }
        const FieldMapping m = mapping_of(col_map, field);
        const Band band = band_of(m);
        QFrame* row = table_row(panel.inner, band.bg);
        row->setObjectName(QStringLiteral("mapping_row"));
        row->setProperty("field", q(field));
        auto* name = widgets::label(row, label_text, widgets::font(9, widgets::Bold),
                                    palette::BRAND_DARK, band.bg);
        widgets::set_chars_wide(name, FIELD_CHARS, 10, 6);
        row->layout()->addWidget(name);
        auto& var = col_vars.emplace_back(std::string(field), std::make_unique<BoundText>()).second;
        add_combo(row, mapping_combo(row, src_headers, m, *var));
        auto* match =
            widgets::label(row, band.text, widgets::font(8, widgets::Bold), band.fg, band.bg);
        match->setObjectName(QStringLiteral("match_label"));
        widgets::set_chars_wide(match, MATCH_CHARS, 8, 0);
        row->layout()->addWidget(match);
        static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
        rows->addWidget(row);
    }

    v->addWidget(widgets::divider(page));
    v->addSpacing(4);

    v->addWidget(
        widgets::label(page, QStringLiteral("Stock Quantity (optional — used for spares analysis)"),
                       widgets::font(9, widgets::Bold), palette::BRAND_MID, palette::PAGE_BG));
    v->addSpacing(2);
    const FieldMapping stock = mapping_of(col_map, STOCK_QUANTITY);
    const char* stock_bg = stock.column ? palette::GREEN_BG : palette::AMBER_BG;
    QFrame* stock_row = table_row(page, stock_bg);
    stock_row->setObjectName(QStringLiteral("mapping_row"));
    stock_row->setProperty("field", q(STOCK_QUANTITY));
    auto* stock_name = widgets::label(stock_row, q(STOCK_QUANTITY), widgets::font(9, widgets::Bold),
                                      palette::BRAND_DARK, stock_bg);
    widgets::set_chars_wide(stock_name, FIELD_CHARS, 10, 5);
    stock_row->layout()->addWidget(stock_name);
    auto& stock_var =
        col_vars.emplace_back(std::string(STOCK_QUANTITY), std::make_unique<BoundText>()).second;
    add_combo(stock_row, mapping_combo(stock_row, src_headers, stock, *stock_var));
    auto* stock_status = widgets::label(
        stock_row,
        stock.column ? QStringLiteral("%1%").arg(stock.confidence) : QStringLiteral("Not detected"),
        widgets::font(8, widgets::Bold), stock.column ? palette::GREEN_FG : palette::AMBER_FG,
        stock_bg);
    stock_status->setObjectName(QStringLiteral("match_label"));
    widgets::set_chars_wide(stock_status, 14, 8, 0);
    stock_row->layout()->addWidget(stock_status);
    static_cast<QHBoxLayout*>(stock_row->layout())->addStretch(1);
    v->addWidget(stock_row);

    // Columns already used as a master field or as the facility are not offered;
    // the Stock Quantity column is, and starts ticked.
    std::vector<std::string> listed;
    for (const auto& h : src_headers) {
        bool used = fac_col && *fac_col == h;
        for (std::string_view f : MAPPABLE_FIELDS)
            used = used || mapping_of(col_map, f).column == h;
        if (!used) listed.push_back(h);
    }
    if (!listed.empty()) {
        v->addSpacing(6);
        v->addWidget(widgets::divider(page));
        v->addSpacing(4);
        v->addWidget(
            widgets::label(page, QStringLiteral("Additional columns to carry through (optional)"),
                           widgets::font(9, widgets::Bold), palette::TEXT_DARK, palette::PAGE_BG));
        v->addWidget(
            widgets::label(page,
                           QStringLiteral("These columns won't be screened but will appear in "
                                          "the output file. Deselect any that contain "
                                          "sensitive IP you don't want to include."),
                           widgets::font(8), palette::TEXT_GREY, palette::PAGE_BG));
        v->addSpacing(6);
        auto* grid_frame = new QFrame(page);
        widgets::paint(grid_frame, palette::TEXT_DARK, palette::PAGE_BG);
        auto* grid = new QGridLayout(grid_frame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        carry_vars.clear();
        for (std::size_t j = 0; j < listed.size(); ++j) {
            const bool is_stock = stock.column == listed[j];
            auto* box = new QCheckBox(grid_frame);
            box->setObjectName(QStringLiteral("carry_box"));
            box->setText(is_stock ? q(listed[j]) + QStringLiteral("  ← Stock Quantity")
                                  : q(listed[j]));
            box->setFont(is_stock ? widgets::font(8, widgets::Bold) : widgets::font(8));
            widgets::paint(box, is_stock ? palette::BRAND_DARK : palette::TEXT_DARK,
                           palette::PAGE_BG);
            box->setContentsMargins(6, 1, 6, 1);
            auto& flag =
                carry_vars.emplace_back(listed[j], std::make_unique<BoundFlag>(is_stock)).second;
            flag->bind(box);
            grid->addWidget(box, int(j / 3), int(j % 3), Qt::AlignLeft);
        }
        grid->setColumnStretch(3, 1);  // keep the three columns at the left
        v->addWidget(grid_frame);
    }
    v->addStretch(0);
}

void ConverterApp::_validate_columns() {
    // Compared with the mapping as it stood before this press, so a list moved
    // away and back keeps its confidence.
    const ColumnMap before = col_map;
    for (const auto& [field, var] : col_vars) {
        const std::string chosen = var->value().toStdString();
        if (chosen == NOT_MAPPED) {
            col_map[field] = FieldMapping{};
        } else if (mapping_of(before, field).column == chosen) {
            col_map[field] = mapping_of(before, field);
        } else {
            col_map[field] = FieldMapping{chosen, 100};
        }
    }
    QStringList missing;
    for (const char* critical : {"Make", "Model / Version", "Serial Number"})
        if (!mapping_of(col_map, critical).column) missing << QString::fromUtf8(critical);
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
