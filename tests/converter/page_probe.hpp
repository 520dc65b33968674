#pragma once
// Reading the step pages back in tests: rows by field, texts and colours.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <string>
#include <vector>

#include "conversion/source_table.hpp"
#include "converter/converter_app.hpp"

namespace kestrune::testing {

inline SourceTable make_table(std::vector<std::string> columns,
                              const std::vector<std::vector<std::string_view>>& rows) {
    SourceTable t(std::move(columns));
    for (const auto& r : rows) t.append_row(r);
    return t;
}

// Puts a loaded table into the window as step 1 would.
inline void load_table(ConverterApp& app, SourceTable table) {
    app.src_headers = table.columns();
    app.src_df = std::move(table);
}

inline QString face(const QWidget* w) { return w->palette().color(QPalette::Window).name(); }
inline QString ink(const QWidget* w) { return w->palette().color(QPalette::WindowText).name(); }

// The mapping-table row of `field` ("Stock Quantity" included).
inline QFrame* mapping_row(ConverterApp& app, const QString& field) {
    for (auto* row : app.content->findChildren<QFrame*>(QStringLiteral("mapping_row")))
        if (row->property("field").toString() == field) return row;
    return nullptr;
}

inline QComboBox* mapping_combo(ConverterApp& app, const QString& field) {
    QFrame* row = mapping_row(app, field);
    return row ? row->findChild<QComboBox*>() : nullptr;
}

// Every label text on the current page, top to bottom.
inline QStringList page_texts(ConverterApp& app) {
    QStringList out;
    for (auto* l : app.content->findChildren<QLabel*>()) out << l->text();
    return out;
}

}  // namespace kestrune::testing
