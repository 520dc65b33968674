#pragma once
// The text a workbook cell gives, decided once for every workbook format:
// integers without a decimal point, other numbers as the shortest text that
// reads back to the same double, dates as ISO texts.
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// What a number format shows a number as. The elapsed kinds are formats such
// as "[h]:mm:ss", "[mm]:ss" or "[ss]", which show the whole time in their
// first unit (255:10:10 for 10.632 days), not the time of day.
enum class NumberFormatKind {
    number,
    date,
    date_time,
    time,
    elapsed_hours,
    elapsed_minutes,
    elapsed_seconds
};

// The kind of a built-in number format id (0-163 are built in).
NumberFormatKind builtin_number_format_kind(unsigned id);

// The kind of a format code such as "yyyy-mm-dd hh:mm" or "#,##0.00": date
// and time tokens count only outside quotes, brackets and escapes, and "m"
// means minutes next to "h" or "s", months otherwise; "[h]", "[mm]", "[ss]"
// and the like make it an elapsed kind.
NumberFormatKind number_format_kind(std::string_view format_code);

// The number a cell stores as `text`; nullopt when it is not one or is not
// finite ("NaN", "inf"), which a cell then keeps as stored.
std::optional<double> stored_number(std::string_view text);

// "42", "-2", "3.5", "0.1", "1e-05", "1e+15".
std::string number_text(double value);

// A date serial as ISO text: "2024-01-05", "2024-01-05 13:45:00" or
// "13:45:00" by `kind` (which must not be number), to the nearest second;
// for an elapsed kind the whole time in its first unit and the smaller ones
// down to seconds: "255:10:10", "15310:10", "918610" (a negative one with
// "-"; the date system plays no part).
// Serials count days from 1899-12-31 (with Excel's phantom 1900-02-29 at 60)
// or, with `date1904`, from 1904-01-01. Nullopt when Excel cannot show the
// serial as a date (negative, or past the year 9999).
std::optional<std::string> serial_date_text(double serial, bool date1904, NumberFormatKind kind);

// A number cell's text: the date text when `kind` is a date or time kind and
// the serial can be shown as a date, number_text otherwise.
std::string formatted_number_text(double value, NumberFormatKind kind, bool date1904);

// The text of an error value by its code in the binary formats (0x07 is
// "#DIV/0!", 0x2A "#N/A"); nullopt for a code that names no error.
std::optional<std::string_view> error_code_text(unsigned code);

// An ISO 8601 date-time as a cell stores it ("2024-01-05T13:45:00Z") in the
// same texts as serial_date_text; nullopt when it is not one, or not a real
// date and time of the years 1 to 9999.
std::optional<std::string> iso_date_text(std::string_view stored, NumberFormatKind kind);

}  // namespace kestrune
