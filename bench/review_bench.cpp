// Times the problem review and the comparison of two masters alone.
//
//   make build
//   /usr/bin/time -v build/bench/review_bench review register.csv
//   /usr/bin/time -v build/bench/review_bench compare old_master.xlsx new_master.xlsx
//
// `review` builds the rows with the proposed mapping and the detected
// facility column, as `kestrune-cli convert` does by default, then lists the
// problem rows. `compare` reads both Inventory sheets, then pairs and
// compares their rows. Each stage's time is printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "conversion/loader.hpp"
#include "conversion/master_compare.hpp"
#include "conversion/output_rows.hpp"
#include "conversion/problem_review.hpp"
#include "error.hpp"
#include "matching/matcher.hpp"
#include "stopwatch.hpp"

using namespace kestrune;

namespace {

void review(const char* path) {
    Stopwatch watch;
    const SourceTable table = read_source_table(path);
    const double load = watch.lap();
    const ColumnMap col_map = match_columns(table.columns());
    const FacilityMatch facility = detect_facility_col(table.columns());
    const OutputRows rows = build_output_rows(table, col_map, facility.column, {}, "", {});
    const double build = watch.lap();
    const std::vector<Problem> problems = list_problem_rows(rows, col_map);
    const double listed = watch.lap();
    const ProblemCounts counts = count_problems(problems);
    std::printf("%zu rows: load %.0f ms, rows %.0f ms, review %.1f ms\n", rows.size(), load, build,
                listed);
    for (std::size_t i = 0; i < PROBLEM_KINDS.size(); ++i)
        std::printf("  %s %zu\n", std::string(problem_kind_name(PROBLEM_KINDS[i])).c_str(),
                    counts[i]);
}

void compare(const char* old_path, const char* new_path) {
    Stopwatch watch;
    SourceTable old_master = read_inventory_master(old_path);
    SourceTable new_master = read_inventory_master(new_path);
    const double read = watch.lap();
    const MasterComparison c = compare_masters(std::move(old_master), std::move(new_master));
    const double compared = watch.lap();
    std::printf(
        "%zu / %zu rows: read %.0f ms, compare %.1f ms; added %zu, removed %zu, changed %zu, "
        "unchanged %zu, unpaired groups %zu\n",
        c.old_master.row_count(), c.new_master.row_count(), read, compared, c.added.size(),
        c.removed.size(), c.changed.size(), c.unchanged, c.unpaired.size());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "review") == 0) {
            review(argv[2]);
            return 0;
        }
        if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
            compare(argv[2], argv[3]);
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s review REGISTER | compare OLD.xlsx NEW.xlsx\n", argv[0]);
    return 2;
}
