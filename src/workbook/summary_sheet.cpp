/*
 * Builds the XML of the workbook's summary sheet: a title block, a table with one row per facility
 * and a total, and below it a reference telling where the mandatory fields come from.
 * summary_sheet() works out the row layout from the number of facilities, then drives one Sheet
 * from top to bottom, with the two helpers writing their blocks along the way. The row numbers
 * used here and in the helpers have to agree, because Sheet takes rows in rising order. The XML
 * collects in a string that is returned to the caller.
 */
#include <array>
#include <cstdio>
#include <ctime>

#include "conversion/facility_stats.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/sheets.hpp"

namespace kestrune::workbook_detail {

namespace {

// One-off styles of single cells of this sheet.
constexpr Align GENERATED_ALIGN{Horizontal::center, std::nullopt, false};
constexpr Font REFERENCE_TITLE_FONT{10, true, false, 0x0D2B4E};
constexpr Font AUTO_FONT{9, false, true, 0x595959};

constexpr std::size_t LAST_MERGED_COL = 7;  // G: only widens the merged rows
// Columns A to F; column G has no entry and so keeps the default width.
constexpr double WIDTHS[] = {28, 10, 16, 30, 16, 16};

void write_facility_rows(Sheet& sheet, const ConversionSummary& summary) {
    // Rows 1 to 4 hold the titles, the spacer and the headers; summary_sheet() counts on this
    // start when it places the reference.
    std::size_t row = 5;
    for (const FacilitySummary& facility : summary.facilities) {
        const Fill& band = band_fill(row);
        cell(sheet, row, 1, facility.asset, &BODY_FONT, &band, &CENTER, &THIN);
        cell(sheet, row, 2, static_cast<double>(facility.count), &BODY_FONT, &band, &CENTER, &THIN);
        // The mapped and unmapped values belong to the whole conversion, so they repeat unchanged
        // in each facility's row.
        cell(sheet, row, 3, summary.mapped, &BODY_FONT, &band, &CENTER, &THIN);
        cell(sheet, row, 4, summary.unmapped, &BODY_FONT, &band, &LEFT, &THIN);
        cell(sheet, row, 5, static_cast<double>(facility.duplicates), &BODY_FONT, &band, &CENTER,
             &THIN);
        cell(sheet, row, 6, sheet_status_text(facility.ready),
             facility.ready ? &GREEN_FONT : &AMBER_FONT, facility.ready ? &GREEN_FILL : &AMBER_FILL,
             &CENTER, &THIN);
        ++row;
    }
    // `row` is captured by reference and by now names the row after the last facility, or 5 when
    // there are none. `value` is generic so that labels reach the text overload of cell and counts
    // the number overload; an empty text leaves a styled blank.
    auto total = [&](std::size_t col, auto value) {
        cell(sheet, row, col, value, &BOLD_FONT, &LIGHT_FILL, &CENTER, &THIN);
    };
    total(1, TOTAL_LABEL);
    total(2, static_cast<double>(summary.total_rows));
    total(3, "");
    total(4, "");
    total(5, static_cast<double>(summary.total_duplicates));
    total(6, "");
}

void write_mapping_reference(Sheet& sheet, std::size_t title_row, const ColumnMap& col_map,
                             const std::optional<std::string>& fac_col,
                             std::string_view single_facility) {
    merged_cell(sheet, title_row, 1, LAST_MERGED_COL, "Column Mapping Reference",
                &REFERENCE_TITLE_FONT, nullptr, &LEFT);
    const std::size_t header_row = title_row + 1;
    const std::array<std::string_view, 3> headers = {"Master Field", "Mapped From Source",
                                                     "Confidence"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        cell(sheet, header_row, c + 1, headers[c], &HDR_FONT, &SUB_FILL, &CENTER, &THIN);

    std::size_t row = header_row + 1;
    for (std::string_view field : MANDATORY_FIELDS) {
        const Fill& band = band_fill(row);
        std::string source, confidence;
        const Font* source_font = &BODY_FONT;
        const Fill* source_fill = &band;
        // ASSET and SAMPLE_ID are settled before col_map is asked, so an entry for either of them
        // there would not show up in this table.
        if (field == ASSET) {
            source = fac_col ? "Facility col: '" + *fac_col + "'"
                             : "Manual: '" + std::string(single_facility) + "'";
            confidence = "Manual / Auto";
        } else if (field == SAMPLE_ID) {
            source = "Auto-generated (sequential)";
            source_font = &AUTO_FONT;
            confidence = "Auto";
        } else if (FieldMapping m = mapping_of(col_map, field); m.column) {
            source = *m.column;
            confidence = std::to_string(m.confidence) + "%";
        } else {
            source = "\u2014 NOT MAPPED \u2014";
            source_font = &WARN_FONT;
            source_fill = &RED_FILL;
            confidence = "\u2014";
        }
        cell(sheet, row, 1, field, &BODY_FONT, &band, &LEFT, &THIN);
        cell(sheet, row, 2, source, source_font, source_fill, &LEFT, &THIN);
        cell(sheet, row, 3, confidence, &BODY_FONT, &band, &CENTER, &THIN);
        ++row;
    }
}

}  // namespace

// Uses the machine's local time zone, giving for example "Generated: 05 March 2024  09:07". tm_mon
// counts from 0 and so indexes MONTHS directly, while tm_year counts from 1900.
std::string generated_text(std::time_t when) {
    static constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::snprintf(text, sizeof text, "Generated: %02d %s %04d  %02d:%02d", local.tm_mday,
                  MONTHS[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

std::string summary_sheet(StyleBook& styles, const ConversionSummary& summary,
                          const ColumnMap& col_map, const std::optional<std::string>& fac_col,
                          std::string_view single_facility, std::time_t generated) {
    // The facilities start at row 5, the total follows them and one row stays empty: with 3
    // facilities the total is in row 8 and this title in row 10.
    const std::size_t reference_title_row = 7 + summary.facilities.size();
    // One header row and one row per mandatory field follow the title. The dimension is written
    // ahead of the rows, so the last row must be known before any is written.
    const std::size_t last_row = reference_title_row + 1 + MANDATORY_FIELDS.size();

    std::string xml;
    Sheet sheet(styles, SUMMARY_SHEET);
    // The sheet keeps a pointer to `xml`, so this must come before begin(), and `xml` must stay
    // alive while the sheet writes.
    sheet.write_to(xml);
    sheet.begin(
        {{1, 1, last_row, LAST_MERGED_COL}, 4, {std::begin(WIDTHS), std::end(WIDTHS)}, false});

    // The height must come before the cells: row_height() opens the row, and the title cells then
    // join the open row.
    sheet.row_height(1, 26);
    merged_cell(sheet, 1, 1, LAST_MERGED_COL,
                "Kestrune Inventory Converter \u2014 Conversion Summary", &TITLE_FONT, nullptr,
                &CENTER);
    merged_cell(sheet, 2, 1, LAST_MERGED_COL, generated_text(generated), &SMALL_FONT, nullptr,
                &GENERATED_ALIGN);
    // Row 3 gets a height but no cells, which makes it a thin spacer.
    sheet.row_height(3, 8);

    const std::array<std::string_view, 6> headers = {"Facility / Asset", "Rows",
                                                     "Fields Mapped",    "Unmapped Mandatory",
                                                     "Dup. Serial #s",   "Status"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        cell(sheet, 4, c + 1, headers[c], &HDR_FONT, &HDR_FILL, &CENTER, &THIN);

    write_facility_rows(sheet, summary);
    write_mapping_reference(sheet, reference_title_row, col_map, fac_col, single_facility);
    sheet.end(std::nullopt);
    return xml;
}

}  // namespace kestrune::workbook_detail
