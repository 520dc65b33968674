/*
 * Chooses the reader for a file and turns what goes wrong while reading into messages for the
 * user. CSV is told by the file's name, everything else by its first bytes, and a zip file is
 * opened for a second look because several workbook formats share that container. read_table
 * checks the choices, then passes them on or refuses those the format cannot honour. list_sheets
 * takes the same route to the sheet lists, but answers with an empty list for content that has
 * none to offer.
 */
#include "readers/read_table.hpp"

#include <new>
#include <stdexcept>

#include "error.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/csv_reader.hpp"
#include "readers/html_reader.hpp"
#include "readers/io/source_file.hpp"
#include "readers/io/zip_archive.hpp"
#include "readers/ods_reader.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/spreadsheetml_reader.hpp"
#include "readers/tab_text_reader.hpp"
#include "readers/xls.hpp"
#include "readers/xlsb.hpp"
#include "readers/xlsx_reader.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

SourceTable read_zip_workbook(const std::string& path, const ReadChoices& choices,
                              const ReadLimits& limits) {
    ZipArchive archive(path, limits.package);
    switch (sniff_package(archive)) {
        case PackageKind::office_open_xml:
            return read_xlsx(archive, limits, choices);
        case PackageKind::office_open_binary:
            return read_xlsb(archive, limits, choices);
        case PackageKind::open_document:
            return read_ods(archive, limits, choices);
        case PackageKind::other:
            // Leaves the switch for the refusal below, which describes the file as a plain zip.
            break;
    }
    throw Error(not_a_workbook_message(describe_content(ContentKind::zip)));
}

// Formats without sheets refuse a sheet being named.
void refuse_sheet_choice(const ReadChoices& choices) { chosen_sheet_index({}, choices.sheet); }

// The reader is chosen by what the file holds, not by its name.
SourceTable read_workbook(const std::string& path, const ReadChoices& choices,
                          const ReadLimits& limits) {
    const ContentKind kind = sniff_content(read_file_head(path, SNIFF_BYTES));
    switch (kind) {
        case ContentKind::zip:
            return read_zip_workbook(path, choices, limits);
        case ContentKind::ole:
        case ContentKind::biff_worksheet:
            return read_xls(path, limits, choices);
        case ContentKind::empty:
            throw Error(EMPTY_FILE_MESSAGE);
        case ContentKind::spreadsheet_xml:
            return read_spreadsheetml(path, limits, choices);
        case ContentKind::html:
            return read_html_table(path, limits, choices);
        case ContentKind::tab_text:
            // read_text_table is given only the header row, so a named sheet would otherwise be
            // ignored without a word.
            refuse_sheet_choice(choices);
            return read_text_table(path, limits, choices.header_row);
        // Plain text gets its own message, since renaming the file to .csv may be all it needs.
        case ContentKind::text:
            throw Error(PLAIN_TEXT_MESSAGE);
        default:
            throw Error(not_a_workbook_message(describe_content(kind)));
    }
}

}  // namespace

SourceTable read_table(const std::string& path, const ReadLimits& limits) {
    // The ReadChoices argument selects the overload below; with path and limits alone this
    // function would call itself.
    return read_table(path, ReadChoices{}, limits);
}

SourceTable read_table(const std::string& path, const ReadChoices& choices,
                       const ReadLimits& limits) {
    // Checked before the file is touched: rows 1 to 50 pass, 0 and 51 are refused.
    if (choices.header_row < 1 || choices.header_row > MAX_HEADER_ROW) {
        throw Error("The header row must be one of the first " + std::to_string(MAX_HEADER_ROW) +
                    " rows.");
    }
    // The limits keep a file within memory; should it run out all the same,
    // or anything else go wrong below, the user gets our words, never a
    // library's.
    try {
        // The name decides before the content is looked at, since sniffed plain text is refused in
        // read_workbook.
        if (is_csv_name(path)) {
            refuse_sheet_choice(choices);
            return read_csv_file(path, limits, choices);
        }
        // Refused rather than ignored; this covers tab-separated text and HTML too, as they also
        // go through read_workbook.
        if (!choices.encoding.empty())
            throw Error(
                "Only CSV files are read in a chosen encoding; this file is read as a workbook.");
        return read_workbook(path, choices, limits);
    } catch (const Error&) {
        // An Error already carries words for the user, so it passes unchanged. Its handler stands
        // first so that no later one can replace the message.
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        // Thrown when a string or vector is asked to grow past its maximum size, which is treated
        // as running out of memory. Like bad_alloc it must be caught before std::exception, its
        // base class.
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::exception&) {
        throw Error(READ_FAULT_MESSAGE);
    }
}

// Looks at the end of the name only: "a.CSV" counts, "a.csv.xlsx" does not.
bool is_csv_name(const std::string& path) { return text::ascii_iends_with(path, ".csv"); }

std::vector<SheetInfo> list_sheets(const std::string& path, const ReadLimits& limits) {
    // Returns without opening the file, so a missing .csv file raises no error here.
    if (is_csv_name(path)) return {};
    switch (sniff_content(read_file_head(path, SNIFF_BYTES))) {
        case ContentKind::zip: {
            ZipArchive archive(path, limits.package);
            switch (sniff_package(archive)) {
                case PackageKind::office_open_xml:
                    return list_xlsx_sheets(archive);
                case PackageKind::office_open_binary:
                    return list_xlsb_sheets(archive);
                case PackageKind::open_document:
                    return list_ods_sheets(archive);
                case PackageKind::other:
                    return {};
            }
            // Keeps control from falling out of the inner switch into the .xls case below.
            return {};
        }
        case ContentKind::ole:
        case ContentKind::biff_worksheet:
            return list_xls_sheets(path, limits);
        case ContentKind::spreadsheet_xml:
            return list_spreadsheetml_sheets(path);
        case ContentKind::html:
            return list_html_tables(path);
        // Covers empty files, plain and tab-separated text and unknown content; refusing them is
        // left to read_table.
        default:
            return {};
    }
}

}  // namespace kestrune
