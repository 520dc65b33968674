#include <nlohmann/json.hpp>

#include "cli/checked_load.hpp"
#include "cli/commands.hpp"
#include "cli/json_text.hpp"

namespace kestrune::cli {

namespace {

void write_json_text(std::ostream& out, std::string_view text) {
    out << json_text(nlohmann::json(text));
}

}  // namespace

void run_dump(const std::string& path, const ReadOptions& read, std::ostream& out) {
    // Unchecked: this command shows what the reader made of the file, also
    // when the wizard would refuse the table.
    RegisterFile file = open_register(path);
    SourceTable table = load_unchecked(file, resolve_read_options(file, read));
    out << "{\"columns\": " << json_text(nlohmann::json(table.columns())) << ",\n \"rows\": [";
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        out << (r == 0 ? "\n  [" : ",\n  [");
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (c != 0) out << ", ";
            write_json_text(out, table.cell(r, c));
        }
        out << ']';
    }
    out << (table.row_count() == 0 ? "]}\n" : "\n ]}\n");
}

}  // namespace kestrune::cli
