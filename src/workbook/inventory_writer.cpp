#include "workbook/inventory_writer.hpp"

#include <ctime>

#include "workbook/atomic_save.hpp"
#include "workbook/package.hpp"
#include "workbook/sheets.hpp"
#include "workbook/workbook_parts.hpp"

namespace kestrune {

void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional, WorkProgress* progress) {
    using namespace workbook_detail;
    // The package writes each part twice: measured, then into the file.
    if (progress) progress->start(2 * rows.size());
    const std::time_t generated = std::time(nullptr);
    const std::vector<SheetEntry> sheets = {
        {INVENTORY_SHEET, inventory_filter(rows, keep_optional)}, {SUMMARY_SHEET, std::nullopt}};
    save_atomically(output_path, [&](const std::string& temp_path) {
        StyleBook styles;
        Package package(temp_path, generated);
        package.add("[Content_Types].xml", content_types_xml(sheets.size()));
        package.add("_rels/.rels", package_relationships_xml());
        package.add("docProps/app.xml", app_properties_xml());
        package.add("docProps/core.xml", core_properties_xml(generated));
        package.add("xl/workbook.xml", workbook_xml(sheets));
        package.add("xl/_rels/workbook.xml.rels", workbook_relationships_xml(sheets.size()));
        // Adding a sheet measures it, which gives its styles their records;
        // so xl/styles.xml comes after the sheets.
        package.add(sheet_part_name(1), inventory_sheet(styles, rows, keep_optional, progress));
        package.add(sheet_part_name(2),
                    summary_sheet(styles, rows, col_map, fac_col, single_facility, generated));
        package.add("xl/styles.xml", styles.styles_xml());
        package.close();
        // Stopped after the last row was written: the old file still stays.
        if (progress) progress->check();
    });
}

}  // namespace kestrune
