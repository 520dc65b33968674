#include "workbook/inventory_writer.hpp"

#include <ctime>
#include <future>

#include "workbook/atomic_save.hpp"
#include "workbook/package.hpp"
#include "workbook/sheets.hpp"
#include "workbook/workbook_parts.hpp"

namespace kestrune {

void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional,
                            const std::string& source_path) {
    using namespace workbook_detail;
    const std::time_t generated = std::time(nullptr);
    const std::vector<SheetEntry> sheets = {
        {INVENTORY_SHEET, inventory_filter(rows, keep_optional)}, {SUMMARY_SHEET, std::nullopt}};
    save_atomically(output_path, source_path, [&](int fd) {
        StyleBook styles;
        Package package(fd, generated);
        package.add("[Content_Types].xml", content_types_xml(sheets.size()));
        package.add("_rels/.rels", package_relationships_xml());
        package.add("docProps/app.xml", app_properties_xml());
        package.add("docProps/core.xml", core_properties_xml(generated));
        package.add("xl/workbook.xml", workbook_xml(sheets));
        package.add("xl/_rels/workbook.xml.rels", workbook_relationships_xml(sheets.size()));
        // The sheets give their styles their records, so xl/styles.xml comes
        // after them. The Inventory sheet records all of its own first, so
        // the summary (counting duplicates over every row takes a while) is
        // built beside it and its records still follow.
        const InventorySheet inventory(styles, rows, keep_optional, CHUNK_SIZE);
        std::future<std::string> summary = std::async(std::launch::async, [&] {
            return summary_sheet(styles, rows, col_map, fac_col, single_facility, generated);
        });
        package.add(
            sheet_part_name(1), inventory.blocks(),
            [&](std::size_t block, std::string& out) { inventory.write_block(block, out); });
        package.add(sheet_part_name(2), summary.get());
        package.add("xl/styles.xml", styles.styles_xml());
        package.close();
    });
}

}  // namespace kestrune
