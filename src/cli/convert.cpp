/*
 * Converts one register into an inventory master workbook. run_convert checks the targets, loads
 * the profile and the previous master, and then convert_source settles the choices and converts.
 * Those choices are built in one ConversionChoices object, which starts from the proposals or the
 * profile and is then changed by the mapping, facility and carry options in that order, because
 * later steps read what earlier ones set. Output files are written only after the summary is
 * printed, with the profile last. Bad options raise UsageError and a conversion that cannot go on
 * raises Refused.
 */
#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/checked_load.hpp"
#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "cli/outcome.hpp"
#include "cli/problem_counts.hpp"
#include "cli/profile_use.hpp"
#include "cli/target_checks.hpp"
#include "cli/terminal_progress.hpp"
#include "conversion/choices.hpp"
#include "conversion/conversion.hpp"
#include "conversion/export_history.hpp"
#include "conversion/facility_stats.hpp"
#include "conversion/load_checks.hpp"
#include "conversion/master_compare.hpp"
#include "conversion/messages.hpp"
#include "conversion/profile.hpp"
#include "error.hpp"
#include "matching/matcher.hpp"
#include "matching/vocabulary.hpp"
#include "readers/io/source_file.hpp"
#include "text/utf8.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook/problems_csv.hpp"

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

// Quotes around each item keep the comma test right even for an empty name, and an empty list
// reads as "(none)" so that messages don't end in nothing.
std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "'" : ", '") + item + "'";
    return out.empty() ? "(none)" : out;
}

// Copies the trimmed part into a string of its own, so the result does not depend on the argument
// staying alive.
std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

bool is_blank(std::string_view s) { return text::trim(s).empty(); }

// One field's correction: a column chosen by hand, or none for --unmap.
struct FieldChoice {
    // A view into MATCHED_FIELDS, as returned by matched_field. It must not point at the typed
    // argument, which may be gone by the time the corrections are applied.
    std::string_view field;
    std::optional<std::string> column;
    std::string option;  // as typed, for messages
};

struct Corrections {
    std::vector<FieldChoice> fields;
    std::vector<std::pair<std::string, std::string>> renames;  // trimmed value -> trimmed asset
};

// Splits at the first '=', so "A=B=C" gives "A" and "B=C": the right side may contain the sign but
// the left cannot. Neither side is trimmed or checked for being empty; that is left to the caller.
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
    // Returns the list's own entry instead of `name`, since FieldChoice stores only a view and the
    // name split from --map lives in a loop variable. The comparison is exact, including case and
    // spaces.
    for (std::string_view field : MATCHED_FIELDS)
        if (field == name) return field;
    throw UsageError("Unknown field '" + std::string(name) + "' in " + std::string(option) +
                     ". Fields that can be mapped: " + joined(MATCHED_FIELDS, ", ") +
                     " (Asset and Sample ID are filled automatically).");
}

// Everything that can be checked before the file is read.
Corrections parse_corrections(const ConvertOptions& options) {
    if (is_blank(options.output)) throw UsageError(std::string(SAVE_LOCATION_MISSING));
    if (options.facility && is_blank(*options.facility))
        throw UsageError(std::string(FACILITY_NAME_MISSING));
    if (options.facility_column && options.no_facility_column)
        throw UsageError("--facility-column and --no-facility-column exclude each other.");
    // Without a facility column the rows need a single name, and this option demands it on the
    // command line even if a profile could supply one.
    if (options.no_facility_column && !options.facility)
        throw UsageError(
            "--no-facility-column gives every row one asset name: add --facility NAME.");
    if (options.facility_column && options.facility)
        throw UsageError("--facility-column '" + *options.facility_column +
                         "' names the rows by its values; --facility is for one name for "
                         "every row.");

    Corrections c;
    // --map and --unmap share this list, so mapping a field and unmapping it in the same call is
    // refused just like mapping it twice. The typed option is kept to quote both in the message.
    auto add_field = [&](std::string_view field, std::optional<std::string> column,
                         std::string option) {
        for (const FieldChoice& earlier : c.fields)
            if (earlier.field == field)
                throw UsageError("'" + std::string(field) + "' is given twice: " + earlier.option +
                                 " and " + option + ".");
        c.fields.push_back({field, std::move(column), std::move(option)});
    };
    // Only the field name can be checked at this point. Whether the column exists is known once
    // the file is read, and correct_mapping checks it then.
    for (const std::string& arg : options.maps) {
        auto [field, column] = split_pair(arg, "--map", "FIELD=COLUMN");
        add_field(matched_field(field, "--map"), column, "--map " + arg);
    }
    for (const std::string& field : options.unmaps)
        add_field(matched_field(field, "--unmap"), std::nullopt, "--unmap " + field);

    for (const std::string& arg : options.renames) {
        auto [value, asset] = split_pair(arg, "--rename", "VALUE=ASSET");
        if (is_blank(asset))
            throw UsageError(std::string(FACILITY_NAMES_MISSING) + " (in --rename " + arg + ").");
        // The value is trimmed before the duplicate test, so "A =X" and "A=Y" count as the same
        // value renamed twice. A blank value is accepted here and becomes an empty key, which
        // choose_facility looks up like the others.
        std::string key = trimmed(value);
        for (const auto& earlier : c.renames)
            if (earlier.first == key)
                throw UsageError("Facility value '" + key + "' is renamed twice.");
        c.renames.emplace_back(std::move(key), trimmed(asset));
    }
    // Refusing the overlap here means carried_columns never has to decide which of the two options
    // wins.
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

// Why --rename cannot name `value`: it is not a listed value of the facility column.
std::string unlisted_value_message(const SourceTable& table, const std::string& fac_col,
                                   const std::string& value) {
    // The listed values are shown once each, in order of first appearance.
    std::vector<std::string> shown;
    for (const std::string& v : listed_facility_values(table, fac_col))
        if (std::find(shown.begin(), shown.end(), v) == shown.end()) shown.push_back(v);
    // Tells a value that is absent from the column from one that occurs there but lies beyond the
    // listed limit. The raw cells are trimmed for the comparison because the rename key was
    // trimmed too.
    bool in_column = false;
    for (const std::string& raw : table.distinct_values(fac_col))
        in_column = in_column || text::trim(raw) == value;
    if (in_column)
        return "Facility value '" + value + "' cannot be renamed: only the first " +
               std::to_string(MAX_LISTED_FACILITIES) + " values of '" + fac_col +
               "' are listed for naming, and the others keep their own text. Listed: " +
               quoted_list(shown) + ".";
    return "Unknown facility value '" + value + "' in --rename. Values of '" + fac_col +
           "': " + quoted_list(shown) + ".";
}

// The hand choices applied to the mapping as the column page applies them.
void correct_mapping(const SourceTable& table, const Corrections& corrections, ColumnMap& col_map) {
    // Unmapping names no column, so there is nothing to look up in the table. The previous entry
    // is passed to hand_choice along with the new column, and its result replaces the entry.
    for (const FieldChoice& choice : corrections.fields) {
        if (choice.column) require_column(table, *choice.column, choice.option);
        FieldMapping& entry = col_map[std::string(choice.field)];
        entry = hand_choice(entry, choice.column);
    }
}

// The facility column the options choose instead of the proposal (or the
// profile's), its values named as themselves; or none at all.
void choose_facility_column(const SourceTable& table, const ConvertOptions& options,
                            const FacilityMatch& detected, ConversionChoices& choices) {
    // All three facility fields are cleared together, because print_choices would otherwise still
    // list renames of a column no longer in use. The single name is set afterwards by
    // choose_facility.
    if (options.no_facility_column) {
        choices.fac_col.reset();
        choices.fac_confidence = 0;
        choices.fac_map.clear();
        return;
    }
    // Naming the column already chosen changes nothing. This keeps the asset names a profile gave
    // its values, which the default names below would overwrite.
    if (!options.facility_column || choices.fac_col == options.facility_column) return;
    const std::string& column = *options.facility_column;
    require_column(table, column, "--facility-column");
    const FacilityMatch chosen = facility_choice(detected, column);
    choices.fac_col = chosen.column;
    choices.fac_confidence = chosen.confidence;
    // The whole map is replaced, since names given to another column's values do not apply here.
    choices.fac_map = default_facility_names(listed_facility_values(table, column));
}

// The asset names the facility step allows: with a facility column (the
// detected one, or the profile's) its listed values, each renamed or keeping
// the name the profile or its own text gives it; without one, the single
// name, which must then be given here or by the profile.
void choose_facility(const SourceTable& table, const ConvertOptions& options,
                     const Corrections& corrections, ConversionChoices& choices) {
    // Must run after choose_facility_column: --facility together with --no-facility-column passes
    // this test only because fac_col has been reset by then.
    if (options.facility) {
        if (choices.fac_col)
            throw UsageError("This file has a facility column, '" + *choices.fac_col +
                             "', and its values give the asset names: rename them with "
                             "--rename VALUE=ASSET. --facility is for a file without one.");
        if (!corrections.renames.empty())
            throw UsageError(
                "--rename renames values of the facility column; with --facility every row "
                "gets that one name.");
        choices.single_facility = trimmed(*options.facility);
        return;
    }
    // A name taken from the profile is enough when --facility is absent. Only when both are
    // missing is the conversion refused.
    if (!choices.fac_col) {
        if (!choices.single_facility.empty()) return;
        throw Refused(std::string(NO_FACILITY_COLUMN) + " with --facility NAME.");
    }
    // The lookup comes before the assignment because operator[] would quietly add an unknown value
    // to the map instead of reporting it.
    for (const auto& [value, asset] : corrections.renames) {
        if (!choices.fac_map.contains(value))
            throw UsageError(unlisted_value_message(table, *choices.fac_col, value));
        choices.fac_map[value] = asset;
    }
}

// The ticked carry-through columns in source order: the profile's ticks or
// the column page's default tick, changed by the options as its boxes can be.
std::vector<std::string> carried_columns(const SourceTable& table, const ConversionChoices& choices,
                                         const ConvertOptions& options,
                                         const std::optional<AppliedProfile>& profile) {
    auto listed = [](const std::vector<std::string>& list, const std::string& column) {
        return std::find(list.begin(), list.end(), column) != list.end();
    };
    auto check = [&](const std::string& column, std::string_view option) {
        require_column(table, column, option);
        if (!can_be_carried(column, choices.fac_col))
            throw UsageError("'" + column +
                             "' cannot be carried through: it is the facility column.");
    };
    // The options are checked before any ticks are worked out, so a wrong column name is reported
    // even where the option would have changed nothing.
    for (const std::string& column : options.carries) check(column, "--carry");
    for (const std::string& column : options.no_carries) check(column, "--no-carry");

    const std::vector<std::string> offered =
        carry_candidates(table.columns(), choices.col_map, choices.fac_col);
    std::vector<std::string> keep;
    // Walking the table's columns, not the options, gives source order however the options were
    // typed. With columns A, B and C, only A ticked by default, and --carry C --no-carry A, the
    // result is just C.
    for (const std::string& column : table.columns()) {
        if (!can_be_carried(column, choices.fac_col)) continue;
        // With a profile its ticks alone are the starting point, and a column it does not tick
        // stays out unless --carry names it. Without one, a column must be both offered and ticked
        // by default.
        const bool by_default =
            profile ? listed(profile->choices.keep_optional, column)
                    : listed(offered, column) && carried_by_default(column, choices.col_map);
        if ((by_default || listed(options.carries, column)) && !listed(options.no_carries, column))
            keep.push_back(column);
    }
    return keep;
}

// Pads to `width` characters (code points), always leaving one space.
std::string cell_text(std::string_view text, std::size_t width) {
    std::size_t length = 0;
    for (std::string_view rest = text; !rest.empty(); ++length)
        rest.remove_prefix(text::decode_utf8(rest).length);
    std::string out(text);
    // Long text is not cut. At width 22, a name of 13 characters gets 9 spaces, while one of 25
    // gets a single space and pushes the rest of its line to the right.
    out.append(length < width ? width - length : 1, ' ');
    return out;
}

// Cell i takes its width from SUMMARY_COLUMNS[i], and titles, facility rows and the total all pass
// through here, which keeps them aligned.
void print_table_row(std::ostream& out, const SummaryLine& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i)
        line += cell_text(values[i], static_cast<std::size_t>(SUMMARY_COLUMNS[i].chars));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
}

void print_choices(std::ostream& out, const SourceTable& table, const ConversionChoices& c) {
    out << read_choices_text(c.read) << loaded_text(table) << '\n';
    if (c.fac_col)
        out << "Facility column: '" << *c.fac_col << "' (" << c.fac_confidence << "% confidence)\n";
    else
        out << "Facility / Asset Name: '" << c.single_facility << "' for every row\n";
    // Values that keep their own text are left out, so only real renames are listed.
    for (const auto& [value, asset] : c.fac_map)
        if (value != asset) out << "  '" << value << "' → '" << asset << "'\n";
    out << "Column mapping:\n";
    for (std::string_view field : MATCHED_FIELDS) {
        FieldMapping m = mapping_of(c.col_map, field);
        out << "  " << cell_text(field, 22);
        if (m.column)
            out << "← '" << *m.column << "' (" << m.confidence << "%)\n";
        else
            out << "(Not mapped)\n";
    }
    std::vector<std::string_view> critical = unmapped_critical_fields(c.col_map);
    if (!critical.empty())
        out << "Not mapped: " << joined(critical, ", ") << ". " << CRITICAL_FIELDS_NOTE << '\n';
    // The empty case is handled here because quoted_list would print "(none)" with brackets.
    out << "Carried through: " << (c.keep_optional.empty() ? "none" : quoted_list(c.keep_optional))
        << "\n\n";
}

void print_summary(std::ostream& out, const ConversionSummary& summary) {
    SummaryLine titles;
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = SUMMARY_COLUMNS[i].title;
    print_table_row(out, titles);
    for (const FacilitySummary& f : summary.facilities)
        print_table_row(out, summary_line(summary, f));
    print_table_row(out, total_line(summary));
    for (const auto& warning : {summary.unmapped_warning, summary.duplicate_warning})
        if (warning) out << *warning << '\n';
}

// Holds what outlives the source table: the converted rows and a copy of the column names.
struct Converted {
    Conversion conversion;
    std::vector<std::string> columns;  // of the source, for the profile
};

// The proposals, or with a profile its choices where they still apply.
std::optional<AppliedProfile> starting_choices(const SourceTable& table,
                                               const std::optional<Profile>& profile,
                                               const FacilityMatch& detected,
                                               ConversionChoices& choices) {
    // The proposals are worked out even with a profile, because apply_profile takes them as input
    // next to the profile's own choices.
    const ColumnMap proposed = match_columns(table.columns());
    if (profile) {
        AppliedProfile applied = apply_profile(*profile, table, proposed, detected);
        // Copied and not moved, since carried_columns later reads the ticks from the returned
        // AppliedProfile. An empty return value tells it that there is no profile.
        choices = applied.choices;
        return applied;
    }
    choices.col_map = proposed;
    choices.fac_col = detected.column;
    choices.fac_confidence = detected.confidence;
    if (choices.fac_col)
        choices.fac_map = default_facility_names(listed_facility_values(table, *choices.fac_col));
    return std::nullopt;
}

// Reads the file and converts it; the source table is gone on return, so a
// large register is not held twice while the workbook is written.
Converted convert_source(const ConvertOptions& options, const std::optional<Profile>& profile,
                         std::ostream& out) {
    // Parsed before the file is opened, so a mistyped option is reported without waiting for a
    // large register to load.
    Corrections corrections = parse_corrections(options);
    ConversionChoices choices;
    RegisterFile file = open_register(options.input);
    std::string lost_sheet;
    const ReadChoices read = resolve_read_options(
        file, options.read, profile ? profile->read : ReadChoices{}, &lost_sheet);
    // The lambda limits the progress display to the load: it is destroyed before anything else is
    // printed, also when load_checked throws.
    SourceTable table = [&] {
        TerminalProgress reading("Reading");
        return load_checked(file, read, reading.progress());
    }();
    const FacilityMatch detected = detect_facility_col(table.columns());
    std::optional<AppliedProfile> applied = starting_choices(table, profile, detected, choices);
    if (applied) note_lost_sheet(*applied, lost_sheet);
    // Has to follow starting_choices, which overwrites the whole object when a profile is applied.
    choices.read = read;  // the profile's reading under the options given
    correct_mapping(table, corrections, choices.col_map);
    choose_facility_column(table, options, detected, choices);
    choose_facility(table, options, corrections, choices);
    // Comes last because the carried columns depend on the final mapping and on the final facility
    // column.
    choices.keep_optional = carried_columns(table, choices, options, applied);
    // Printed only now, after the options have passed their checks, so a refused option leaves no
    // partial report in `out`.
    if (applied) print_profile_changes(out, *applied);
    print_choices(out, table, choices);
    return {convert(table, choices), table.columns()};
}

// The previous master of --since, read before anything is written: it may
// be the very file the workbook replaces.
struct PreviousMaster {
    SourceTable table;
    // Stays 0 when the file's modification time cannot be read.
    std::time_t written_at = 0;
};

std::optional<PreviousMaster> read_previous_master(const ConvertOptions& options) {
    if (!options.since) {
        // Rejected as a usage error, because without --since there is no comparison for --json to
        // print.
        if (options.json) throw UsageError("--json prints what --since finds; give --since too.");
        return std::nullopt;
    }
    PreviousMaster previous;
    try {
        previous.table = read_inventory_master(*options.since);
    } catch (const Error& e) {
        throw Refused(std::string("--since: ") + e.what());
    }
    // The overload with an error code does not throw, so a missing time does not stop a conversion
    // whose previous master was read successfully.
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(*options.since, ec);
    // File times use a clock of their own. to_sys moves the value to the system clock, and the
    // cast adjusts its precision because to_time_t accepts just the system clock's own time point
    // type.
    if (!ec)
        previous.written_at = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(modified)));
    return previous;
}

void print_since(const ConvertOptions& options, PreviousMaster previous,
                 const Conversion& conversion) {
    // Compares against a table built from the converted rows, so the new workbook need not be read
    // back. The previous table is moved in, which is why the parameter is taken by value.
    const ChangeCounts counts =
        change_counts(compare_masters(std::move(previous.table), inventory_table(conversion.rows)));
    const std::string file = file_display_name(*options.since);
    if (!options.json) {
        std::cerr << since_text(previous.written_at, file, counts) << '\n';
        return;
    }
    // A date such as 2024-05-31 needs 10 characters and the terminating null, which fits in 16. It
    // is the local calendar day, which can differ from the UTC one near midnight.
    char date[16];
    std::tm local{};
    localtime_r(&previous.written_at, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    // The doubled braces make an object with the single member "since", whose value is an object
    // holding the file, the date and the three counts.
    const nlohmann::ordered_json doc = {{"since",
                                         {{"master", json_file_name(*options.since)},
                                          {"date", date},
                                          {"added", counts.added},
                                          {"removed", counts.removed},
                                          {"changed", counts.changed}}}};
    std::cerr << json_text(doc) << '\n';
}

}  // namespace

void run_convert(const ConvertOptions& options, std::ostream& out) {
    // Runs before anything is read or written, so a conflict between the paths is found while the
    // files are still untouched.
    check_convert_targets(
        {options.input, options.output, options.problems, options.save_profile, options.profile});
    const std::optional<Profile> profile =
        options.profile ? std::optional<Profile>(load_profile_or_refuse(*options.profile))
                        : std::nullopt;
    // Must stay ahead of the writing below. If --since and the output name the same file, reading
    // it later would compare the new workbook with itself.
    std::optional<PreviousMaster> previous = read_previous_master(options);
    const auto [conversion, columns] = convert_source(options, profile, out);
    const ConversionChoices& choices = conversion.choices;
    print_summary(out, conversion.summary);
    print_problem_counts(out, count_problems(conversion.problems));
    // Hands the summary on before the writing starts, so it is not left in the buffer while a
    // large workbook is saved.
    out.flush();

    // The problem rows are written first, so a failure there means the workbook is not started.
    // Errors from either file get the same prefix, and the success lines below are then not
    // reached.
    try {
        if (options.problems)
            save_problems_csv(*options.problems, conversion.problems, options.input);
        TerminalProgress writing("Writing");
        write_inventory_master(options.output, conversion, options.input, writing.progress());
    } catch (const std::exception& e) {
        throw Refused(std::string(SAVE_FAILURE_PREFIX) + e.what());
    }
    out << '\n' << exported_text(conversion.rows.size(), options.output) << '\n';
    if (options.problems) out << "Problem rows → " << *options.problems << '\n';
    if (previous) print_since(options, std::move(*previous), conversion);
    if (options.save_profile) {
        // Handled apart from the block above because the workbook already exists at this point;
        // the message says so, and a failed profile does not look like a failed conversion.
        try {
            save_profile(*options.save_profile,
                         make_profile(choices, columns, options.input, std::time(nullptr)),
                         options.input);
        } catch (const std::exception& e) {
            throw Refused(std::string("The workbook is saved, but the profile could not be "
                                      "saved:\n") +
                          e.what());
        }
        out << "Profile → " << *options.save_profile << '\n';
    }
}

}  // namespace kestrune::cli
