#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/checked_load.hpp"
#include "cli/commands.hpp"
#include "cli/outcome.hpp"
#include "conversion/facility_stats.hpp"
#include "conversion/output_rows.hpp"
#include "matching/matcher.hpp"
#include "matching/vocabulary.hpp"
#include "text/utf8.hpp"
#include "workbook/inventory_writer.hpp"

namespace kestrune::cli {

namespace {

template <typename Range>
std::string joined(const Range& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "'" : ", '") + item + "'";
    return out.empty() ? "(none)" : out;
}

// A list for a message, cut short when a column holds thousands of values.
std::string quoted_list_head(const std::vector<std::string>& items, std::size_t shown) {
    if (items.size() <= shown) return quoted_list(items);
    std::vector<std::string> head(items.begin(), items.begin() + static_cast<long>(shown));
    return quoted_list(head) + " … and " + std::to_string(items.size() - shown) + " more";
}

std::string with_thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

bool is_blank(std::string_view s) { return text::trim(s).empty(); }

// One field's correction: a column chosen by hand, or none for --unmap.
struct FieldChoice {
    std::string_view field;
    std::optional<std::string> column;
    std::string option;  // as typed, for messages
};

struct Corrections {
    std::vector<FieldChoice> fields;
    std::vector<std::pair<std::string, std::string>> renames;  // trimmed value -> trimmed asset
};

std::pair<std::string, std::string> split_pair(const std::string& arg, std::string_view option,
                                               std::string_view shape) {
    auto eq = arg.find('=');
    if (eq == std::string::npos) {
        throw UsageError(std::string(option) + " expects " + std::string(shape) + ", got '" + arg +
                         "'.");
    }
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

std::string_view matched_field(std::string_view name, std::string_view option) {
    for (std::string_view field : MATCHED_FIELDS)
        if (field == name) return field;
    throw UsageError("Unknown field '" + std::string(name) + "' in " + std::string(option) +
                     ". Fields that can be mapped: " + joined(MATCHED_FIELDS, ", ") +
                     " (Asset and Sample ID are filled automatically).");
}

// Everything that can be checked before the file is read.
Corrections parse_corrections(const ConvertOptions& options) {
    if (is_blank(options.output)) throw UsageError("Please specify a save location.");
    if (options.facility && is_blank(*options.facility))
        throw UsageError("Please enter a facility / asset name.");

    Corrections c;
    auto add_field = [&](std::string_view field, std::optional<std::string> column,
                         std::string option) {
        for (const FieldChoice& earlier : c.fields)
            if (earlier.field == field)
                throw UsageError("'" + std::string(field) + "' is given twice: " + earlier.option +
                                 " and " + option + ".");
        c.fields.push_back({field, std::move(column), std::move(option)});
    };
    for (const std::string& arg : options.maps) {
        auto [field, column] = split_pair(arg, "--map", "FIELD=COLUMN");
        add_field(matched_field(field, "--map"), column, "--map " + arg);
    }
    for (const std::string& field : options.unmaps)
        add_field(matched_field(field, "--unmap"), std::nullopt, "--unmap " + field);

    for (const std::string& arg : options.renames) {
        auto [value, asset] = split_pair(arg, "--rename", "VALUE=ASSET");
        if (is_blank(asset))
            throw UsageError("All facility entries must have a name (in --rename " + arg + ").");
        std::string key = trimmed(value);
        for (const auto& earlier : c.renames)
            if (earlier.first == key)
                throw UsageError("Facility value '" + key + "' is renamed twice.");
        c.renames.emplace_back(std::move(key), trimmed(asset));
    }
    for (const std::string& column : options.carries)
        if (std::find(options.no_carries.begin(), options.no_carries.end(), column) !=
            options.no_carries.end())
            throw UsageError("'" + column + "' is given to both --carry and --no-carry.");
    return c;
}

void require_column(const SourceTable& table, const std::string& column, std::string_view option) {
    if (!table.has_column(column))
        throw UsageError("Unknown column '" + column + "' in " + std::string(option) +
                         ". Columns in this file: " + quoted_list(table.columns()) + ".");
}

// The proposal, with the hand choices applied as the column page applies them:
// the proposed column keeps its confidence, any other column gets 100.
ColumnMap corrected_mapping(const SourceTable& table, const Corrections& corrections) {
    ColumnMap col_map = match_columns(table.columns());
    for (const FieldChoice& choice : corrections.fields) {
        FieldMapping& entry = col_map[std::string(choice.field)];
        if (!choice.column) {
            entry = FieldMapping{};
            continue;
        }
        require_column(table, *choice.column, choice.option);
        if (entry.column != choice.column) entry = FieldMapping{choice.column, 100};
    }
    return col_map;
}

struct FacilityChoice {
    std::optional<std::string> fac_col;
    int confidence = 0;
    FacilityMap fac_map;
    std::string single_facility;
};

// The trimmed, non-blank facility texts in order of first appearance.
std::vector<std::string> facility_values(const SourceTable& table, const std::string& fac_col) {
    std::vector<std::string> values;
    for (const std::string& raw : table.distinct_values(fac_col)) {
        std::string value = trimmed(raw);
        if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
    }
    return values;
}

FacilityChoice choose_facility(const SourceTable& table, const ConvertOptions& options,
                               const Corrections& corrections) {
    FacilityChoice choice;
    if (options.facility) {
        if (!corrections.renames.empty())
            throw UsageError(
                "--rename renames values of the facility column; with --facility every row "
                "gets that one name.");
        choice.single_facility = trimmed(*options.facility);
        return choice;
    }
    FacilityMatch detected = detect_facility_col(table.columns());
    if (!detected.column)
        throw Refused(
            "No facility/plant column detected. Enter the facility name that applies to all "
            "rows in this export with --facility NAME.");
    choice.fac_col = detected.column;
    choice.confidence = detected.confidence;
    // Every value is named as itself unless renamed, and an unnamed value
    // passes through trimmed anyway, so the map needs only the renames.
    if (corrections.renames.empty()) return choice;
    std::vector<std::string> values = facility_values(table, *choice.fac_col);
    for (const auto& [value, asset] : corrections.renames) {
        if (std::find(values.begin(), values.end(), value) == values.end())
            throw UsageError("Unknown facility value '" + value + "' in --rename. Values of '" +
                             *choice.fac_col + "': " + quoted_list_head(values, 40) + ".");
        choice.fac_map[value] = asset;
    }
    return choice;
}

// Why a column is not offered for carrying through, or nothing when it is.
std::optional<std::string> carry_refusal(const std::string& column, const ColumnMap& col_map,
                                         const std::optional<std::string>& fac_col) {
    if (fac_col == column) return "it is the facility column";
    for (std::string_view field : MAPPABLE_FIELDS)
        if (mapping_of(col_map, field).column == column)
            return "it is the column of " + std::string(field);
    return std::nullopt;
}

// The ticked carry-through columns in source order: the Stock Quantity
// column by default, as the column page ticks it, then the options.
std::vector<std::string> carried_columns(const SourceTable& table, const ColumnMap& col_map,
                                         const std::optional<std::string>& fac_col,
                                         const ConvertOptions& options) {
    std::vector<std::string> offered;
    for (const std::string& column : table.columns())
        if (!carry_refusal(column, col_map, fac_col)) offered.push_back(column);

    auto check = [&](const std::string& column, std::string_view option) {
        require_column(table, column, option);
        if (auto why = carry_refusal(column, col_map, fac_col))
            throw UsageError("'" + column + "' cannot be carried through: " + *why +
                             ". Columns that can be carried: " + quoted_list(offered) + ".");
    };
    for (const std::string& column : options.carries) check(column, "--carry");
    for (const std::string& column : options.no_carries) check(column, "--no-carry");

    auto listed = [](const std::vector<std::string>& list, const std::string& column) {
        return std::find(list.begin(), list.end(), column) != list.end();
    };
    std::optional<std::string> stock = mapping_of(col_map, STOCK_QUANTITY).column;
    std::vector<std::string> keep;
    for (const std::string& column : offered) {
        bool ticked = (column == stock || listed(options.carries, column)) &&
                      !listed(options.no_carries, column);
        if (ticked) keep.push_back(column);
    }
    return keep;
}

// Pads to `width` characters (code points), always leaving one space.
std::string cell_text(std::string_view text, std::size_t width) {
    std::size_t length = 0;
    for (std::string_view rest = text; !rest.empty(); ++length)
        rest.remove_prefix(text::decode_utf8(rest).length);
    std::string out(text);
    out.append(length < width ? width - length : 1, ' ');
    return out;
}

// The on-screen summary table's columns and their widths in characters.
constexpr std::pair<std::string_view, std::size_t> SUMMARY_COLUMNS[] = {
    {"Facility / Asset", 22},   {"Rows", 7},          {"Fields Mapped", 14},
    {"Unmapped Mandatory", 26}, {"Dup. Serials", 12}, {"Status", 13}};

void print_table_row(std::ostream& out, const std::vector<std::string>& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i)
        line += cell_text(values[i], SUMMARY_COLUMNS[i].second);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
}

void print_choices(std::ostream& out, const SourceTable& table, const ColumnMap& col_map,
                   const FacilityChoice& facility, const std::vector<std::string>& keep) {
    out << "Loaded: " << with_thousands(table.row_count()) << " rows × " << table.column_count()
        << " columns.\n";
    if (facility.fac_col)
        out << "Facility column: '" << *facility.fac_col << "' (" << facility.confidence
            << "% confidence)\n";
    else
        out << "Facility / Asset Name: '" << facility.single_facility << "' for every row\n";
    for (const auto& [value, asset] : facility.fac_map)
        out << "  '" << value << "' → '" << asset << "'\n";
    out << "Column mapping:\n";
    for (std::string_view field : MATCHED_FIELDS) {
        FieldMapping m = mapping_of(col_map, field);
        out << "  " << cell_text(field, 22);
        if (m.column)
            out << "← '" << *m.column << "' (" << m.confidence << "%)\n";
        else
            out << "(Not mapped)\n";
    }
    out << "Carried through: " << (keep.empty() ? "none" : quoted_list(keep)) << "\n\n";
}

void print_summary(std::ostream& out, const ColumnMap& col_map, const FacilityStats& stats) {
    std::vector<std::string_view> unmapped = unmapped_mandatory_fields(col_map);
    std::string unmapped_text = unmapped.empty() ? "None" : joined(unmapped, ", ");
    std::string mapped = std::to_string(mapped_count(col_map)) + " / 10";

    std::vector<std::string> titles;
    for (const auto& [title, width] : SUMMARY_COLUMNS) titles.emplace_back(title);
    print_table_row(out, titles);
    std::size_t total_rows = 0, total_duplicates = 0;
    for (const FacilityEntry& f : stats) {
        print_table_row(out,
                        {f.asset, std::to_string(f.count), mapped, unmapped_text,
                         std::to_string(f.duplicates), is_ready(col_map, f) ? "Ready" : "Review"});
        total_rows += f.count;
        total_duplicates += f.duplicates;
    }
    print_table_row(
        out, {"TOTAL", std::to_string(total_rows), "", "", std::to_string(total_duplicates), ""});

    if (!unmapped.empty())
        out << "⚠  Unmapped fields: " << unmapped_text
            << "  — these columns will be blank in the output.\n";
    if (total_duplicates != 0)
        out << "⚠  " << total_duplicates
            << " duplicate serial number(s) detected. Review before uploading.\n";
}

struct Conversion {
    ColumnMap col_map;
    FacilityChoice facility;
    std::vector<std::string> keep;
    OutputRows rows;
};

// Reads the file and builds the rows; the source table is gone on return, so
// a large register is not held twice while the workbook is written.
Conversion convert_source(const ConvertOptions& options, std::ostream& out) {
    Corrections corrections = parse_corrections(options);
    SourceTable table = load_checked(options.input);
    Conversion c;
    c.col_map = corrected_mapping(table, corrections);
    c.facility = choose_facility(table, options, corrections);
    c.keep = carried_columns(table, c.col_map, c.facility.fac_col, options);
    c.rows = build_output_rows(table, c.col_map, c.facility.fac_col, c.facility.fac_map,
                               c.facility.single_facility, c.keep);
    print_choices(out, table, c.col_map, c.facility, c.keep);
    return c;
}

}  // namespace

void run_convert(const ConvertOptions& options, std::ostream& out) {
    auto [col_map, facility, keep, rows] = convert_source(options, out);
    print_summary(out, col_map, compute_facility_stats(rows, col_map));
    out.flush();

    try {
        write_inventory_master(options.output, rows, col_map, facility.fac_col,
                               facility.single_facility, keep, options.input);
    } catch (const std::exception& e) {
        throw Refused(std::string("Could not save file:\n") + e.what());
    }
    out << "\nExported " << with_thousands(rows.size()) << " rows → " << options.output << '\n';
}

}  // namespace kestrune::cli
