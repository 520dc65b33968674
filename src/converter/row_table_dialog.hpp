#pragma once
// One dialog for long lists of rows: a table that sorts by any column, narrows
// by kind, by facility and by a search text, a line of counts for the chosen
// facility, and "Save as CSV…", which saves the rows shown, as they are
// narrowed and sorted, as the CSV of the same columns. The review of problem rows and the comparison with a previous
// master both open it with their own rows.
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/dialogs.hpp"
#include "workbook/csv_file.hpp"

class QWidget;

namespace kestrune {

struct RowTableContent {
    QString name;         // the dialog's objectName
    QString title;        // window title and heading
    QString description;  // the grey line under the heading
    CsvRows rows;
    std::shared_ptr<const void> rows_data;     // what rows.cell reads, kept while the dialog lives
    std::vector<std::size_t> numeric_columns;  // sorted as numbers, not as texts
    std::size_t kind_column = 0;
    std::vector<std::string_view> kinds;  // the kind filter's choices, in order, as the CSV has them
    // How the table and the filter name each of `kinds` and the one line that
    // explains it; none: the kind as it is, unexplained.
    std::vector<std::string_view> kind_titles;
    std::vector<std::string_view> kind_explanations;
    std::size_t facility_column = 0;
    std::vector<std::string> facilities;  // the facility filter's choices, in order
    // The line of counts for the rows of one facility, or of all when null.
    std::function<QString(const std::string* facility)> counts;
    SaveFileRequest save_request;
    std::string keep_intact;  // the register: "Save as CSV…" never replaces it
};

// The first entries of the two filters, which keep every row.
inline constexpr const char* ALL_KINDS = "All kinds";
inline constexpr const char* ALL_FACILITIES = "All facilities";
// How the filter lists the facility with the empty name.
inline constexpr const char* EMPTY_FACILITY = "(empty name)";

// Builds the dialog over `parent` and shows it, modal, deleted when closed.
void show_row_table(QWidget* parent, Dialogs& dialogs, RowTableContent content);

}  // namespace kestrune
