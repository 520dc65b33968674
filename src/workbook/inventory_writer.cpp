/*
 * Turns converted rows into a finished workbook file. Both public overloads lead to write_master,
 * one with figures already counted and the other after counting them, and both run it inside
 * in_our_words, which translates memory and thread failures. write_master does all its writing in
 * the callback of save_atomically: the fixed parts first, then the two sheets, then the styles
 * they registered, then the package's directory. The order matters, because the styles part can
 * only list records that exist when it is made.
 */
#include "workbook/inventory_writer.hpp"

#include <ctime>
#include <new>
#include <stdexcept>
#include <system_error>

#include "conversion/messages.hpp"
#include "error.hpp"

#include "files/atomic_save.hpp"
#include "workbook/package.hpp"
#include "workbook/sheets.hpp"
#include "workbook/workbook_parts.hpp"

namespace kestrune {

namespace {

// The writer's failures in our words: memory running out (or the system
// refusing a thread, where none could be done without) say so and what to do.
template <typename Work>
void in_our_words(Work&& work) {
    try {
        work();
    } catch (const Error&) {
        // Already worded for the user, so it passes through unchanged.
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(WRITE_OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        // Thrown when a string or vector is asked to grow past its maximum size, which is reported
        // like a lack of memory.
        throw Error(WRITE_OUT_OF_MEMORY_MESSAGE);
    } catch (const std::system_error& e) {
        // The code std::thread gives when the system cannot start another thread; other system
        // errors go on as they are.
        if (e.code() == std::errc::resource_unavailable_try_again) throw Error(NO_THREAD_MESSAGE);
        throw;
    }
}

void write_master(const std::string& output_path, const OutputRows& rows,
                  const ConversionSummary& summary_figures, const ConversionChoices& choices,
                  const std::string& source_path, WorkProgress* progress) {
    using namespace workbook_detail;
    const std::vector<std::string>& keep_optional = choices.keep_optional;
    if (progress) progress->start(rows.size());
    // Read once, so that the package's time stamps, the core properties and the summary sheet all
    // carry the same moment.
    const std::time_t generated = std::time(nullptr);
    // The order here has to match the part numbers below: Inventory is sheet 1, the summary sheet
    // 2.
    const std::vector<SheetEntry> sheets = {
        {INVENTORY_SHEET, inventory_filter(rows, keep_optional)}, {SUMMARY_SHEET, std::nullopt}};
    // An exception leaving this callback, a cancellation included, abandons the new file and keeps
    // the old one.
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
        // after them, and the Inventory sheet's come first.
        const InventorySheet inventory(styles, rows, keep_optional, CHUNK_SIZE);
        // Built whole in memory before any Inventory block is written. The InventorySheet
        // constructor has already registered its own styles, so the summary's records follow them
        // whatever the worker threads do later.
        const std::string summary = summary_sheet(styles, summary_figures, choices.col_map,
                                                  choices.fac_col, choices.single_facility,
                                                  generated);
        package.add(sheet_part_name(1), inventory.blocks(),
                    [&](std::size_t block, std::string& out) {
                        // Runs on several threads, for different blocks; a block's rows are
                        // reported only after its text has been generated.
                        inventory.write_block(block, out);
                        advance(progress, inventory.rows_in_block(block));
                    });
        package.add(sheet_part_name(2), summary);
        package.add("xl/styles.xml", styles.styles_xml());
        package.close();
        // Stopped after the last row was written: the old file still stays.
        if (progress) progress->check();
    });
}

}  // namespace

void write_inventory_master(const std::string& output_path, const Conversion& conversion,
                            const std::string& source_path, WorkProgress* progress) {
    // The conversion brings its own figures and choices, so nothing is counted again.
    in_our_words([&] {
        write_master(output_path, conversion.rows, conversion.summary, conversion.choices,
                     source_path, progress);
    });
}

void write_inventory_master(const std::string& output_path, const OutputRows& rows,
                            const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                            std::string_view single_facility,
                            const std::vector<std::string>& keep_optional,
                            const std::string& source_path, WorkProgress* progress) {
    // Gathers the separate arguments into the form write_master takes; only these four choices are
    // set.
    ConversionChoices choices;
    choices.col_map = col_map;
    choices.fac_col = fac_col;
    choices.single_facility = single_facility;
    choices.keep_optional = keep_optional;
    // Counting the figures happens inside the wrapper too, so running out of memory there gives
    // the same message as during the write.
    in_our_words([&] {
        write_master(output_path, rows, summarize(rows, col_map), choices, source_path, progress);
    });
}

}  // namespace kestrune
