#!/usr/bin/python3
"""Write the benchmark's register as .xlsx with xlsxwriter's constant-memory mode.

usage: make_register_xlsx.py GEN_REGISTER_PY ROWS OUT.xlsx [--seed N]
The rows are gen_register.py's own (same seed, quantities as numbers, as its
.xlsx form writes them); openpyxl's writer, which it uses, takes minutes and
gigabytes at a million rows, xlsxwriter writes a row and forgets it.
"""
import importlib.util, random, sys

import xlsxwriter


def main():
    gen_path, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 7
    spec = importlib.util.spec_from_file_location("gen_register", gen_path)
    gen = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(gen)
    workbook = xlsxwriter.Workbook(out, {"constant_memory": True})
    sheet = workbook.add_worksheet("Equipment")
    sheet.write_row(0, 0, gen.HEADERS)
    for i, row in enumerate(gen.rows(n, random.Random(seed)), start=1):
        row[8] = int(row[8])
        sheet.write_row(i, 0, row)
    workbook.close()


if __name__ == "__main__":
    main()
