#include "readers/xls_reader.hpp"

#include <freexl.h>

#include <chrono>
#include <cstddef>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/io/compound_file.hpp"
#include "readers/io/forked_reader.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_builder.hpp"

namespace kestrune {
namespace {

class FreeXlHandle {
  public:
    explicit FreeXlHandle(const std::string& path) {
        status_ = freexl_open(path.c_str(), &handle_);
    }
    ~FreeXlHandle() {
        if (handle_) freexl_close(handle_);
    }
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;

    int status() const { return status_; }
    const void* get() const { return handle_; }

  private:
    const void* handle_ = nullptr;
    int status_;
};

[[noreturn]] void throw_freexl_failure(const std::string& what, int status) {
    throw Error(xls_refusal("The .xls workbook could not be read: " + what + " (FreeXL error " +
                            std::to_string(status) + ")."));
}

std::string cell_text(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return std::to_string(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return number_text(value.value.double_value);
        // FreeXL gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and
        // "HH:MM:SS" texts, which are already ours.
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return value.value.text_value ? value.value.text_value : "";
        default:
            return {};
    }
}

// The first sheet's cells that hold a value, through FreeXL. Runs in a child
// process (see forked_reader.hpp).
void read_first_sheet(const std::string& path, const CellSink& sink) {
    FreeXlHandle xls(path);
    if (xls.status() != FREEXL_OK) {
        switch (sniff_ole_contents(path)) {
            case OleContents::encrypted_package:
                throw Error(PASSWORD_PROTECTED_MESSAGE);
            case OleContents::other_document:
                throw Error(OTHER_OFFICE_DOCUMENT_MESSAGE);
            case OleContents::workbook:
                break;
        }
        throw_freexl_failure("the file is damaged or in a form FreeXL does not read", xls.status());
    }
    unsigned info = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        throw Error(PASSWORD_PROTECTED_MESSAGE);
    unsigned sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return;
    if (int rc = freexl_select_active_worksheet(xls.get(), 0); rc != FREEXL_OK)
        throw_freexl_failure("its first sheet cannot be opened", rc);
    unsigned rows = 0;
    unsigned short columns = 0;
    if (int rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns); rc != FREEXL_OK)
        throw_freexl_failure("the size of its first sheet cannot be read", rc);
    // A damaged sheet can claim billions of rows of no columns; they hold
    // nothing, and walking them would take seconds.
    if (columns == 0) return;

    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (int rc = freexl_get_cell_value(xls.get(), r, c, &value); rc != FREEXL_OK)
                throw_freexl_failure("cell " + cell_reference(r, c) + " cannot be read", rc);
            // Empty texts hold no value for the table builder; not sending
            // them keeps the pipe to the cells that matter.
            if (std::string text = cell_text(value); !text.empty()) sink(r, c, text);
        }
    }
}

// Refuses a file whose directory FreeXL would misread; returns its size.
std::size_t check_xls_directory(const std::string& path) {
    const std::string bytes = read_file_bytes(path);
    switch (check_ole_directory(bytes)) {
        case OleDirectory::name_too_long:
            throw Error(xls_refusal(
                "The .xls workbook is damaged: its directory holds a name longer than the format "
                "allows."));
        case OleDirectory::cut_short:
            throw Error(
                "The .xls workbook is damaged: the file ends before its directory, so it was "
                "probably cut short while being copied or downloaded.");
        case OleDirectory::fits:
            break;
    }
    return bytes.size();
}

// FreeXL loads the whole file before it gives the first cell, and sends
// nothing meanwhile: about 0.45 s per MB on a busy build machine (24 s for
// 53 MB, a sheet of 65,535 rows by 56 columns). A minute plus 2 s per MB leaves that several
// times over, so only a hang reaches it, and a hang ends in a refusal rather
// than a frozen program.
std::chrono::milliseconds freexl_idle_limit(std::size_t file_bytes) {
    const auto megabytes = static_cast<std::chrono::seconds::rep>(file_bytes >> 20);
    return std::chrono::seconds(60 + 2 * megabytes);
}

}  // namespace

SourceTable read_xls(const std::string& path, const ReadLimits& limits, std::size_t header_row) {
    const std::size_t file_bytes = check_xls_directory(path);
    SheetTableBuilder builder(limits);
    read_cells_in_child([&](const CellSink& sink) { read_first_sheet(path, sink); },
                        [&](std::uint32_t row, std::uint32_t col, std::string_view text) {
                            builder.set_cell(row, col, text);
                        },
                        xls_refusal("The .xls workbook is damaged: the .xls reader stopped on it."),
                        freexl_idle_limit(file_bytes));
    return builder.build(header_row);
}

}  // namespace kestrune
