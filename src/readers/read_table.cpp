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
#include "readers/spreadsheetml_reader.hpp"
#include "readers/tab_text_reader.hpp"
#include "readers/xls.hpp"
#include "readers/xlsb.hpp"
#include "readers/xlsx_reader.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

SourceTable read_zip_workbook(const std::string& path, const ReadLimits& limits) {
    ZipArchive archive(path, limits.package);
    switch (sniff_package(archive)) {
        case PackageKind::office_open_xml:
            return read_xlsx(archive, limits);
        case PackageKind::office_open_binary:
            return read_xlsb(archive, limits);
        case PackageKind::open_document:
            return read_ods(archive, limits);
        case PackageKind::other:
            break;
    }
    throw Error(not_a_workbook_message(describe_content(ContentKind::zip)));
}

// The reader is chosen by what the file holds, not by its name.
SourceTable read_workbook(const std::string& path, const ReadLimits& limits) {
    const ContentKind kind = sniff_content(read_file_head(path, SNIFF_BYTES));
    switch (kind) {
        case ContentKind::zip:
            return read_zip_workbook(path, limits);
        case ContentKind::ole:
        case ContentKind::biff_worksheet:
            return read_xls(path, limits);
        case ContentKind::empty:
            throw Error(EMPTY_FILE_MESSAGE);
        case ContentKind::spreadsheet_xml:
            return read_spreadsheetml(path, limits);
        case ContentKind::html:
            return read_html_table(path, limits);
        case ContentKind::tab_text:
            return read_text_table(path, limits);
        case ContentKind::text:
            throw Error(PLAIN_TEXT_MESSAGE);
        default:
            throw Error(not_a_workbook_message(describe_content(kind)));
    }
}

}  // namespace

SourceTable read_table(const std::string& path, const ReadLimits& limits) {
    // The limits keep a file within memory; should it run out all the same,
    // or anything else go wrong below, the user gets our words, never a
    // library's.
    try {
        if (text::ascii_iends_with(path, ".csv")) return read_csv_file(path, limits);
        return read_workbook(path, limits);
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::exception&) {
        throw Error(READ_FAULT_MESSAGE);
    }
}

}  // namespace kestrune
