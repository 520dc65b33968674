// Step 3: review and correct the column mapping, pick carried columns.
#include "converter/converter_app.hpp"

namespace kestrune {

void ConverterApp::_show_column_page() { _clear(); }

void ConverterApp::_mapping_auto_row(QFrame*, const QString&, const QString&, const QString&,
                                     const QString&) {}

void ConverterApp::_validate_columns() { _show_summary_page(); }

}  // namespace kestrune
