/*
 * Decides once, when a file is opened, which reader fits it, and sends later requests for its
 * sheets or its table to that reader. A name ending in .csv settles the matter; anything else is
 * judged by its first bytes and, for a zip, by the package inside. The decision, the opened
 * archive and the text of a refusal stay in the object, so listing and reading rest on the same
 * judgement and may come in either order. Opening, listing and reading pass through one wrapper
 * that replaces standard exceptions other than Error with fixed messages.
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

// Which reader takes the file, or that none does.
enum class RegisterFile::Format {
    csv,
    xlsx,
    xlsb,
    ods,
    xls,
    spreadsheet_xml,
    html,
    tab_text,
    refused,
};

namespace {

using Format = RegisterFile::Format;

// The limits keep a file within memory; should it run out all the same, or
// anything else go wrong below, the user gets our words, never a library's.
template <typename Work>
auto in_our_words(Work&& work) {
    // Handlers are tried in order, so the narrow ones must precede std::exception, the base of
    // both bad_alloc and length_error; placed first, it would report a lack of memory as a program
    // fault.
    try {
        return work();
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::length_error&) {
        // A string or vector asked to grow past its max_size() throws length_error instead of
        // bad_alloc; for the user both come down to a file too big for memory.
        throw Error(OUT_OF_MEMORY_MESSAGE);
    } catch (const std::exception&) {
        throw Error(READ_FAULT_MESSAGE);
    }
}

// Formats without sheets refuse a sheet being named.
void refuse_sheet_choice(const ReadChoices& choices) { chosen_sheet_index({}, choices.sheet); }

}  // namespace

// Starts from `refused`, so a branch that sets only refusal_ leaves a file that read() turns down.
// Where format_ becomes xlsx, xlsb or ods, archive_ has been filled before; sheets() and read()
// dereference it for these three without a check.
RegisterFile::RegisterFile(std::string path, const ReadLimits& limits)
    : path_(std::move(path)), limits_(limits), format_(Format::refused) {
    // The caller's progress pointer is not kept, as this object may outlive it; read() puts in the
    // one passed for that call.
    limits_.progress = nullptr;
    // The name alone decides here and the file is not opened; its content is first looked at when
    // read() hands the path to the CSV reader.
    if (is_csv_name(path_)) {
        format_ = Format::csv;
        return;
    }
    in_our_words([&] {
        const ContentKind kind = sniff_content(read_file_head(path_, SNIFF_BYTES));
        switch (kind) {
            case ContentKind::zip:
                archive_ = std::make_unique<ZipArchive>(path_, limits_.package);
                switch (sniff_package(*archive_)) {
                    case PackageKind::office_open_xml:
                        format_ = Format::xlsx;
                        break;
                    case PackageKind::office_open_binary:
                        format_ = Format::xlsb;
                        break;
                    case PackageKind::open_document:
                        format_ = Format::ods;
                        break;
                    case PackageKind::other:
                        refusal_ = not_a_workbook_message(describe_content(kind));
                        break;
                }
                break;
            case ContentKind::ole:
            case ContentKind::biff_worksheet:
                format_ = Format::xls;
                break;
            case ContentKind::spreadsheet_xml:
                format_ = Format::spreadsheet_xml;
                break;
            case ContentKind::html:
                format_ = Format::html;
                break;
            case ContentKind::tab_text:
                format_ = Format::tab_text;
                break;
            case ContentKind::empty:
                refusal_ = EMPTY_FILE_MESSAGE;
                break;
            case ContentKind::text:
                refusal_ = PLAIN_TEXT_MESSAGE;
                break;
            default:
                refusal_ = not_a_workbook_message(describe_content(kind));
        }
        return 0;
    });
}

// Lists on the first call and returns the kept list afterwards; an empty list is kept too, since
// the optional then holds a value. If a lister throws, sheets_ stays unset and the next call tries
// again.
const std::vector<SheetInfo>& RegisterFile::sheets() {
    if (!sheets_) {
        // The return type is spelled out because `return {}` below gives nothing to deduce it
        // from.
        sheets_ = in_our_words([&]() -> std::vector<SheetInfo> {
            switch (format_) {
                case Format::xlsx:
                    return list_xlsx_sheets(*archive_);
                case Format::xlsb:
                    return list_xlsb_sheets(*archive_);
                case Format::ods:
                    return list_ods_sheets(*archive_);
                case Format::xls:
                    return list_xls_sheets(path_, limits_);
                case Format::spreadsheet_xml:
                    return list_spreadsheetml_sheets(path_);
                case Format::html:
                    return list_html_tables(path_);
                default:
                    return {};
            }
        });
    }
    return *sheets_;
}

// Defined here, where ZipArchive is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the archive.
RegisterFile::~RegisterFile() = default;
RegisterFile::RegisterFile(RegisterFile&&) noexcept = default;
RegisterFile& RegisterFile::operator=(RegisterFile&&) noexcept = default;

// Turns down impossible choices before a reader starts: header rows 1 and 50 pass, 0 and 51 do
// not.
SourceTable RegisterFile::read(const ReadChoices& choices, WorkProgress* progress) {
    if (choices.header_row < 1 || choices.header_row > MAX_HEADER_ROW) {
        throw Error("The header row must be one of the first " + std::to_string(MAX_HEADER_ROW) +
                    " rows.");
    }
    if (format_ != Format::csv && !choices.encoding.empty())
        throw Error(
            "Only CSV files are read in a chosen encoding; this file is read as a workbook.");
    // A copy, so `progress` serves this call only and the next read() starts from limits_ without
    // it.
    ReadLimits limits = limits_;
    limits.progress = progress;
    return in_our_words([&] {
        switch (format_) {
            case Format::csv:
                refuse_sheet_choice(choices);
                return read_csv_file(path_, limits, choices);
            case Format::xlsx:
                return read_xlsx(*archive_, limits, choices);
            case Format::xlsb:
                return read_xlsb(*archive_, limits, choices);
            case Format::ods:
                return read_ods(*archive_, limits, choices);
            case Format::xls:
                return read_xls(path_, limits, choices);
            case Format::spreadsheet_xml:
                return read_spreadsheetml(path_, limits, choices);
            case Format::html:
                return read_html_table(path_, limits, choices);
            case Format::tab_text:
                // This reader is given only the header row, so a named sheet has to be refused
                // beforehand or it would be ignored unnoticed.
                refuse_sheet_choice(choices);
                return read_text_table(path_, limits, choices.header_row);
            case Format::refused:
                break;
        }
        // Reached only for a refused file; being an Error, it leaves the wrapper with its text
        // unchanged.
        throw Error(refusal_);
    });
}

SourceTable read_table(const std::string& path, const ReadLimits& limits) {
    return read_table(path, ReadChoices{}, limits);
}

SourceTable read_table(const std::string& path, const ReadChoices& choices,
                       const ReadLimits& limits) {
    // The constructor clears the progress pointer in its own copy of the limits, so it is handed
    // to read() separately.
    return RegisterFile(path, limits).read(choices, limits.progress);
}

bool is_csv_name(const std::string& path) { return text::ascii_iends_with(path, ".csv"); }

}  // namespace kestrune
