#include "workbook/inventory_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "error.hpp"
#include "workbook/atomic_save.hpp"
#include "workbook/package_check.hpp"
#include "workbook/sheets.hpp"

namespace kestrune {

namespace {

using namespace workbook_detail;

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// In constant-memory mode the rows stream to a temporary file whose write
// errors libxlsxwriter does not report; a full disk or the file-size limit
// shows here first, with the system's reason.
void check_row_stream(lxw_workbook* workbook, const char* sheet_name) {
    lxw_worksheet* ws = workbook_get_worksheet_by_name(workbook, sheet_name);
    if (!ws || !ws->optimize_tmpfile) return;
    errno = 0;
    const bool failed = std::fflush(ws->optimize_tmpfile) != 0 || std::ferror(ws->optimize_tmpfile);
    const int err = errno;
    if (failed)
        throw Error("The workbook could not be written: " +
                    (err != 0 ? failure_reason(err) : std::string("a temporary file failed.")));
}

// libxlsxwriter writes the file only here, so this is where a full disk or a
// refused file shows; errno still holds the system's reason.
void close_workbook(WorkbookPtr workbook) {
    errno = 0;
    lxw_error result = workbook_close(workbook.release());
    const int err = errno;
    if (result == LXW_NO_ERROR) return;
    std::string reason = err != 0 ? failure_reason(err) : std::string(lxw_strerror(result)) + ".";
    throw Error("The workbook could not be written: " + reason);
}

}  // namespace

void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional) {
    const std::time_t generated = std::time(nullptr);
    save_atomically(output_path, [&](const std::string& temp_path) {
        // Constant-memory mode streams each sheet's rows to a temporary file
        // as they are written; both sheets are written strictly row by row.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        WorkbookPtr workbook(workbook_new_opt(temp_path.c_str(), &options));
        if (!workbook) throw Error("The workbook could not be created: " + failure_reason(errno));
        StyleBook styles(workbook.get());
        write_inventory_sheet(workbook.get(), styles, rows, keep_optional);
        write_summary_sheet(workbook.get(), styles, rows, col_map, fac_col, single_facility,
                            generated);
        check_row_stream(workbook.get(), "Inventory");
        check_row_stream(workbook.get(), "Conversion Summary");
        close_workbook(std::move(workbook));
        check_package(temp_path);
    });
}

}  // namespace kestrune
