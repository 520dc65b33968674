/*
 * Builds the sentences with which the readers refuse a file. The functions only return text, and
 * the caller throws it. The more specific messages are made from the general ones, so the advice
 * on damaged or oversized files is worded in one place.
 */
#include "readers/refusals.hpp"

#include "readers/sheet_builder.hpp"

namespace kestrune {

std::string not_a_workbook_message(std::string_view what) {
    return "This file is " + std::string(what) + ", not an Excel workbook.";
}

std::string damaged_workbook_message(std::string_view detail) {
    // The detail is set between the colon and the advice, so it starts in lower case and brings
    // its own full stop, as in "its first sheet is missing."
    return "The workbook is damaged: " + std::string(detail) +
           " Open it in Excel or LibreOffice and save it again, or export it again from its "
           "source system.";
}

std::string missing_shared_text_message(std::uint64_t row, std::uint64_t col,
                                        std::string_view index) {
    return damaged_workbook_message("cell " + cell_reference(row, col) + " refers to shared text " +
                                    std::string(index) + ", which the workbook lacks.");
}

std::string unknown_error_code_message(std::uint64_t row, std::uint64_t col, unsigned code) {
    return damaged_workbook_message("cell " + cell_reference(row, col) + " holds error code " +
                                    std::to_string(code) + ", which Excel does not have.");
}

std::string xls_refusal(std::string_view problem) {
    return std::string(problem) +
           " Open it in Excel or LibreOffice and save it as .xlsx, then load that file.";
}

std::string too_large_message(std::string_view problem) {
    return std::string(problem) + " Split the file into smaller parts.";
}

std::string too_much_text_message(std::string_view holder, std::uint64_t max_text_bytes) {
    return too_large_message("The " + std::string(holder) + " holds more than " +
                             std::to_string(max_text_bytes >> 20) +
                             " MB of text, more than this program can hold.");
}

std::string line_too_long_message(std::uint64_t max_line_bytes) {
    return "The file has a line of more than " + std::to_string(max_line_bytes >> 20) +
           " MB, longer than any row of a register. The file is damaged or is not a text "
           "export.";
}

}  // namespace kestrune
