// Step 4: the per-facility summary, the output path and the export.
#include "converter/converter_app.hpp"

namespace kestrune {

void ConverterApp::_show_summary_page() { _clear(); }

void ConverterApp::_choose_output() {}

void ConverterApp::_do_export() {}

}  // namespace kestrune
