// Times write_inventory_master alone on a synthetic register.
//
//   g++ -O2 -std=c++20 -Isrc bench/export_bench.cpp build/src/libkestrune_core.a \
//       $(pkg-config --libs xlsxwriter libzip) -o build/export_bench
//   /usr/bin/time -v build/export_bench 100000 /tmp/inventory_master.xlsx
//
// Rows: ROWS x 12 output columns (the ten master fields and two carried
// columns), five facilities, a few blank cells and repeated serial numbers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/output_rows.hpp"
#include "error.hpp"
#include "workbook/inventory_writer.hpp"

using namespace kestrune;

// Builds the whole register and its output rows in memory before the clock starts, so the printed
// time covers the write alone. Returns 2 for a wrong argument count and 1 when the write throws
// Error.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ROWS OUTPUT.xlsx\n", argv[0]);
        return 2;
    }
    // Text that does not start with a number parses as 0, which skips the fill loop and leaves the
    // table without rows.
    const std::size_t n = std::strtoull(argv[1], nullptr, 10);
    const std::vector<std::string> columns = {"Plant", "Area",   "Description", "Manufacturer",
                                              "Model", "Family", "Serial No",   "Part Number",
                                              "Qty",   "Notes"};
    const char* plants[] = {"North", "South", "East", "West", "Central"};
    const char* makes[] = {"ABB", "Siemens", "Schneider Electric", "Rockwell", "Emerson"};
    SourceTable table(columns);
    std::vector<std::string> cells(columns.size());
    std::vector<std::string_view> views(columns.size());
    unsigned seed = 12345;
    // A linear congruential step whose unsigned overflow wraps. The fixed seed makes the sequence
    // repeat between runs: the first draw is 3554416254, and modulo 5 that gives 4, so row 0 is in
    // "Central".
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (std::size_t r = 0; r < n; ++r) {
        cells[0] = plants[next() % 5];
        cells[1] = "Hall " + std::to_string(next() % 40) + " / Bay " + std::to_string(next() % 12);
        cells[2] = "Centrifugal pump motor drive unit " + std::to_string(next() % 5000);
        // About one row in twenty gets no make, and such a row skips the second draw, which shifts
        // every later value.
        cells[3] = next() % 20 == 0 ? "" : makes[next() % 5];
        cells[4] = "MX-" + std::to_string(next() % 100000);
        cells[5] = "Drives";
        // Drawing n serials at random from n + 1 values makes repeats likely in all but tiny
        // registers.
        cells[6] = "SN" + std::to_string(next() % (n + 1));
        cells[7] = "3BSE" + std::to_string(100000 + next() % 900000) + "R1";
        cells[8] = std::to_string(next() % 50);
        cells[9] = next() % 3 == 0 ? "checked 2024" : "";
        // The views point into the strings in cells, so they are set again for each row after the
        // assignments, which may move a string's buffer.
        for (std::size_t c = 0; c < cells.size(); ++c) views[c] = cells[c];
        table.append_row(views);
    }
    // Each output field names its source column and a score. Manufacturer feeds both Make and OEM.
    ColumnMap map{
        {"Physical Location", {"Area", 100}},  {"Item Description", {"Description", 92}},
        {"Make", {"Manufacturer", 100}},       {"Model / Version", {"Model", 100}},
        {"OEM", {"Manufacturer", 40}},         {"Product Family", {"Family", 100}},
        {"Serial Number", {"Serial No", 100}}, {"Exact OEM Part Number", {"Part Number", 88}},
        {"Stock Quantity", {"Qty", 100}}};
    // Qty is carried although it also fills Stock Quantity, so its values go out twice.
    const std::vector<std::string> carried = {"Qty", "Notes"};
    OutputRows rows = build_output_rows(table, map, "Plant", {}, "", carried);

    auto start = std::chrono::steady_clock::now();
    try {
        write_inventory_master(argv[2], rows, map, "Plant", "", carried);
    } catch (const Error& e) {
        std::fprintf(stderr, "Could not save file:\n%s\n", e.what());
        return 1;
    }
    // Read before printing, so console output is not timed.
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("%zu rows x %zu columns written in %.0f ms\n", rows.size(),
                inventory_columns(carried).size(), ms.count());
}
