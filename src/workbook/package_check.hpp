#pragma once
// Reading a freshly written .xlsx back to be sure it is whole.
#include <string>

namespace kestrune::workbook_detail {

// libxlsxwriter writes each part of the package through temporary files and
// does not notice when those writes fail (a full disk, the file-size limit):
// the part is then cut short inside an otherwise valid zip. This reads every
// part of the file at `path` and throws kestrune::Error unless each one is
// complete and ends with the closing tag of its root element.
void check_package(const std::string& path);

}  // namespace kestrune::workbook_detail
