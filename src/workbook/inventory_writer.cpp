#include "workbook/inventory_writer.hpp"

#include <cerrno>
#include <ctime>
#include <memory>

#include "error.hpp"
#include "workbook/atomic_save.hpp"
#include "workbook/sheets.hpp"

namespace kestrune {

namespace {

using namespace workbook_detail;

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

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
        close_workbook(std::move(workbook));
    });
}

}  // namespace kestrune
