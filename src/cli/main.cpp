// kestrune-cli: the converter without a window, for batch runs and scripts.
#include <CLI/CLI.hpp>

#include <csignal>
#include <exception>
#include <iostream>
#include <string>

#include "build_info.hpp"
#include "cli/commands.hpp"
#include "cli/outcome.hpp"
#include "platform/stop_requests.hpp"
#include "files/atomic_save.hpp"

namespace {

// The help texts below state this status and the next as plain digits, so a change here must be
// made there too.
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* OVERVIEW =
    "Kestrune Inventory Converter, command line.\n"
    "Turns an equipment register export (.xlsx, .xlsm, .xlsb, .xls, .ods, .csv, or the XML,\n"
    "HTML and text exports of maintenance systems; the first row holds the column names\n"
    "unless --header-row says another) into the two-sheet inventory master workbook, with\n"
    "the same defaults as the wizard.";

constexpr const char* FOOTER =
    "\nA first session:\n"
    "  kestrune-cli inspect register.csv          see the proposed mapping (JSON)\n"
    "  kestrune-cli convert register.csv -o inventory_master.xlsx\n"
    "  kestrune-cli convert register.csv -o inventory_master.xlsx \\\n"
    "      --map \"Serial Number=Serial No\" --rename \"P001=North Plant\" --no-carry Qty\n"
    "Run 'kestrune-cli COMMAND --help' for the options of one command.\n\n"
    "Exit status: 0 done; 1 the input or output file was refused (message on stderr);\n"
    "2 the command line was wrong. JSON goes to stdout, messages to stderr.";

constexpr const char* INSPECT_FOOTER =
    "\nThe file is refused, with exit status 1, as the wizard refuses it: unreadable, empty or\n"
    "too narrow, or half or more of the header names missing. Output, one JSON object:\n"
    "  {\"file\": ...,\n"
    "   \"sheets\": [{\"name\": ..., \"kind\": \"worksheet\" or \"chart\", \"hidden\": bool}, "
    "...],\n"
    "   \"sheet\": NAME or null, \"header_row\": N, \"suggested_header_row\": N or null,\n"
    "   \"rows\": N, \"columns\": [...],\n"
    "   \"facility\": {\"column\": NAME or null, \"confidence\": 0-100,\n"
    "                \"candidates\": [{\"column\": ..., \"score\": 0-100}, ...]},\n"
    "   \"mapping\": [{\"field\": ..., \"column\": NAME or null, \"confidence\": 0-100}, ...]}\n"
    "with the nine matched fields in order, Stock Quantity last. With --profile P also\n"
    "  \"profile\": {\"applied\": true, \"changes\": [{\"kind\": ..., ...}, ...]}\n"
    "listing what differs between P and FILE; a profile that cannot be used is refused\n"
    "with exit status 1.";

constexpr const char* DUMP_FOOTER =
    "\nOutput: {\"columns\": [...], \"rows\": [[...], ...]}, one text per cell, untrimmed.\n"
    "Only an unreadable file is refused; the acceptance checks of inspect are not applied.";

// The limit of 40 values and the field names are typed out as text. Nothing ties them to the code
// that applies them, so they have to be kept in step by hand.
constexpr const char* CONVERT_FOOTER =
    "\nDefaults, as in the wizard: the proposed mapping; each facility value keeps its own\n"
    "text (trimmed) as asset name; the column matched to Stock Quantity is carried through\n"
    "when it is not the column of a master field or the facility column; nothing else is\n"
    "carried.\n\n"
    "--facility NAME gives every row the asset name NAME. A register without a facility\n"
    "column needs it; with a facility column in use it is refused: --rename names that\n"
    "column's values instead, or --no-facility-column sets the column aside.\n"
    "--facility-column COLUMN takes the asset names from another column than the proposed\n"
    "one (confidence 100 when it is not the proposal). Only the first 40\n"
    "distinct values are listed for naming, as in the wizard; the others keep their text.\n"
    "--map keeps the proposed confidence when COLUMN is the proposed column; any other\n"
    "column is a choice by hand, with confidence 100 in the summary sheet.\n\n"
    "FIELD is one of: Physical Location, Item Description, Make, \"Model / Version\", OEM,\n"
    "Product Family, Serial Number, Exact OEM Part Number, Stock Quantity. Names of fields,\n"
    "columns and facility values are matched exactly; quote those with spaces.\n\n"
    "--profile P starts from the choices saved in P (by --save-profile, or the wizard) or\n"
    "read from a previous inventory master: saved columns still present, facility names\n"
    "and carried columns; what changed since is printed first. A profile that cannot be\n"
    "used is refused with exit status 1.\n\n"
    "Example:\n"
    "  kestrune-cli convert export.xlsx -o inventory_master.xlsx \\\n"
    "      --map \"Model / Version=Type\" --unmap OEM --carry \"Cost Center\"";

constexpr const char* COMPARE_FOOTER =
    "\nReads the Inventory sheet of two masters written by convert or the wizard. Rows pair by\n"
    "(Asset, Serial Number) where the serial is not empty and unique within its asset in\n"
    "both; other rows by (Asset, Physical Location, Make, Model / Version) when one row on\n"
    "each side holds it, and are listed as unpaired when more do. Sample ID is not compared.\n"
    "A file that is no inventory master is refused with exit status 1.";

// Each occurrence of a repeatable option takes exactly one value, so
// `--carry Qty register.csv` cannot swallow the file name.
template <typename T>
CLI::Option* repeatable(CLI::App* app, const std::string& name, T& values,
                        const std::string& description, const std::string& shape) {
    // The option keeps a reference to values and fills it during parsing, so values must outlive
    // app.parse. Given a container, --carry A --carry B leaves two entries, while in --carry A B
    // the B is left over for the positional FILE. The shape is a label for the help and checks
    // nothing.
    return app->add_option(name, values, description)->type_name(shape)->allow_extra_args(false);
}

// Interrupted, hung up or told to stop during an export (a signal, or a
// console control event on Windows): the temporary file goes, then the
// request ends the program as it would have.
void remove_temporary_files_on_stop_signals() {
    // Only registers the function; nothing is removed until a stop request arrives.
    kestrune::platform::on_stop_request(&kestrune::remove_unfinished_saves);
}

}  // namespace

// Declares the command line, parses it, runs the chosen command and turns its outcome into the
// exit status. The options are bound by reference to the local variables here, which parsing fills
// and the run functions receive afterwards, so those variables must stay in scope until the end.
int main(int argc, char** argv) {
    // Has to come before any input or output, since a later call has no dependable effect. From
    // here on C stdio and the C++ streams buffer separately, so mixing printf with std::cout could
    // put output out of order.
    std::ios::sync_with_stdio(false);
    // Done before parsing, so the cleanup is in place before any command can start a save.
    remove_temporary_files_on_stop_signals();
    using kestrune::cli::ConvertOptions;

    CLI::App app(OVERVIEW, "kestrune-cli");
    // The subcommands created below share this formatter, so the width holds for their help as
    // well.
    app.get_formatter()->column_width(26);
    app.footer(FOOTER);
    // Exactly one subcommand is accepted, so one of the four branches further down runs. None at
    // all is a parse error and ends with status 2.
    app.require_subcommand(1);
    // --version makes parse throw, just as --help does. It is handled in the parse catch below and
    // ends with status 0.
    app.set_version_flag("--version", std::string("kestrune-cli ") + kestrune::VERSION,
                         "Print the version and exit");

    // Both inspect and dump bind to path and read. They cannot overwrite each other's values,
    // because a run takes one subcommand only.
    std::string path;
    kestrune::cli::ReadOptions read;
    // Stays without a value when --profile is not given, which run_inspect takes as no comparison.
    std::optional<std::string> inspect_profile;
    CLI::App* inspect = app.add_subcommand(
        "inspect", "Check FILE as the wizard does; print its columns and proposed mapping (JSON)");
    inspect->footer(INSPECT_FOOTER);
    // The empty type name keeps CLI11's type label out of the help. A missing FILE is caught by
    // required() during parsing, before a command runs.
    inspect->add_option("FILE", path, "The register export to read")->type_name("")->required();
    kestrune::cli::add_read_options(inspect, read);
    inspect
        ->add_option("--profile", inspect_profile,
                     "Also list what differs from this profile (JSON or a previous master)")
        ->type_name("P");

    CLI::App* dump =
        app.add_subcommand("dump", "Print the table read from FILE as JSON, every cell as read");
    dump->footer(DUMP_FOOTER);
    dump->add_option("FILE", path, "The register export to read")->type_name("")->required();
    kestrune::cli::add_read_options(dump, read);

    // No options are declared here as excluding each other, so parsing accepts, for instance,
    // --facility together with --facility-column. A conflict has to be raised by the command
    // itself as a UsageError, which also gives status 2.
    ConvertOptions options;
    CLI::App* convert = app.add_subcommand(
        "convert", "Convert FILE into the inventory master workbook and print the summary");
    convert->footer(CONVERT_FOOTER);
    convert->add_option("FILE", options.input, "The register export to read")
        ->type_name("")
        ->required();
    convert
        ->add_option("-o,--output", options.output, "The workbook to write (replaced if present)")
        ->type_name("OUT.xlsx")
        ->required();
    // Bound to convert's own options.read, not to the read shared by inspect and dump.
    kestrune::cli::add_read_options(convert, options.read);
    convert
        ->add_option("--facility", options.facility,
                     "One asset name for every row (when no facility column is found, or with "
                     "--no-facility-column)")
        ->type_name("NAME");
    convert
        ->add_option("--facility-column", options.facility_column,
                     "Take the asset names from COLUMN's values instead of the proposed column")
        ->type_name("COLUMN");
    convert->add_flag("--no-facility-column", options.no_facility_column,
                      "Use no facility column: every row gets the --facility name");
    // CLI11 does not check for the equals sign; VALUE=ASSET here, like FIELD=COLUMN below, only
    // tells the user what to type.
    repeatable(convert, "--rename", options.renames,
               "Give facility value VALUE the asset name ASSET (repeatable)", "VALUE=ASSET");
    repeatable(convert, "--map", options.maps, "Take FIELD from source column COLUMN (repeatable)",
               "FIELD=COLUMN");
    repeatable(convert, "--unmap", options.unmaps, "Leave FIELD without a column (repeatable)",
               "FIELD");
    repeatable(convert, "--carry", options.carries,
               "Copy COLUMN into the output under its own name; any column but the facility column "
               "(repeatable)",
               "COLUMN");
    repeatable(convert, "--no-carry", options.no_carries,
               "Do not carry COLUMN, e.g. the Stock Quantity column (repeatable)", "COLUMN");

    // Optional, like the profile options below: without it the command line gives no name for a
    // problem file.
    convert
        ->add_option("--problems", options.problems, "Also write the problem rows to this CSV file")
        ->type_name("FILE.csv");
    convert
        ->add_option("--profile", options.profile,
                     "Start from the choices of this profile (JSON, or a previous master); the "
                     "options above apply on top")
        ->type_name("P");
    convert
        ->add_option("--save-profile", options.save_profile,
                     "After a successful export, write this conversion's choices as a profile")
        ->type_name("P.json");

    // Two separate positionals, filled in the order they are declared: the first file name is OLD,
    // the second NEW. Swapping the declarations would turn added rows into removed ones.
    std::string old_master, new_master;
    bool compare_json = false;
    CLI::App* compare = app.add_subcommand(
        "compare", "List the rows added, removed and changed between two inventory masters");
    compare->footer(COMPARE_FOOTER);
    compare->add_option("OLD", old_master, "The earlier master")->type_name("")->required();
    compare->add_option("NEW", new_master, "The later master")->type_name("")->required();
    compare->add_flag("--json", compare_json, "Print one JSON object instead of text");

    // Kept apart from the try around the commands, so that CLI11's errors are printed by CLI11 and
    // the commands' errors by the handlers below.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive here as ParseError too. app.exit prints the right text
        // and returns 0 for them. For real errors it returns CLI11's own codes, such as 106 for a
        // missing required option, and these are all folded into 2 to keep the documented
        // statuses.
        return app.exit(e) == 0 ? 0 : EXIT_USAGE;
    }

    try {
        // A subcommand converts to true when it was given on the command line, so the tests are
        // made on the App objects, not on the pointers, which are never null.
        if (*inspect) kestrune::cli::run_inspect(path, read, inspect_profile, std::cout);
        if (*dump) kestrune::cli::run_dump(path, read, std::cout);
        if (*convert) kestrune::cli::run_convert(options, std::cout);
        if (*compare) kestrune::cli::run_compare(old_master, new_master, compare_json, std::cout);
        std::cout.flush();
    } catch (const kestrune::cli::UsageError& e) {
        // This handler must stand before the one for std::exception. UsageError derives from it,
        // so in the other order a wrong command line would end with status 1 instead of 2.
        std::cerr << e.what() << '\n';
        return EXIT_USAGE;
    } catch (const std::exception& e) {
        // Refused, and anything unforeseen: a message, never a crash.
        std::cout.flush();
        // Whatever the command had already printed was flushed just before, so on a shared
        // terminal the message comes after it.
        std::cerr << e.what() << '\n';
        // Refused has no handler of its own: it is a std::runtime_error and ends here, with the
        // same status as any other standard exception.
        return EXIT_REFUSED;
    }
    return 0;
}
