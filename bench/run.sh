#!/usr/bin/env bash
# Times kestrune-cli convert end to end on generated registers, and the
# pandas + openpyxl peer on the same files when Debian's modules are present.
#
# Each conversion is set against its floor measured in the same run (see
# floor_of), as a ratio; the wizard is driven end to end at a million rows.
#
# usage: bench/run.sh [BUILD_DIR]      (make bench)
# env:   RUNS (default 5) runs per 100k file, RUNS_1M (3), PEER_RUNS (1; 0 skips the peer),
#        BENCH_SHARED (default ../shared/bench next to the repository),
#        PIN (default 0,1: every timed command runs on those two cores; empty: unpinned)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
cli="$build/src/kestrune-cli"
shared="${BENCH_SHARED:-$repo/../shared/bench}"
out="$repo/bench/out"
runs=${RUNS:-5}
runs_1m=${RUNS_1M:-3}
peer_runs=${PEER_RUNS:-1}
python=/usr/bin/python3
pin=${PIN-0,1}
pinned=()
[[ -z "$pin" ]] || pinned=(taskset -c "$pin")

[[ -x "$cli" ]] || { echo "bench: $cli not built (run make build)" >&2; exit 1; }
[[ -f "$shared/gen_register.py" ]] || { echo "bench: no $shared/gen_register.py" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench: needs GNU time (/usr/bin/time, Debian package time)" >&2; exit 1; }
mkdir -p "$out"

# The registers are made once; a changed generator makes them again.
generate() {  # rows file
    local file="$out/$2"
    if [[ ! -s "$file" || "$file" -ot "$shared/gen_register.py" ]]; then
        echo "generating $2 ($1 rows)..." >&2
        "$python" "$shared/gen_register.py" "$1" "$file"
    fi
}
generate 100000 register_100k.csv
generate 100000 register_100k.xlsx
generate 1000000 register_1m.csv
# openpyxl's writer, which the generator uses, takes minutes and gigabytes at
# a million rows; xlsxwriter's constant-memory mode writes the same rows.
file="$out/register_1m.xlsx"
if [[ ! -s "$file" || "$file" -ot "$shared/gen_register.py" ]]; then
    "$python" -c 'import xlsxwriter' 2>/dev/null ||
        { echo "bench: needs python3-xlsxwriter (scripts/install-deps --bench)" >&2; exit 1; }
    echo "generating register_1m.xlsx (1000000 rows)..." >&2
    "$python" "$repo/bench/make_register_xlsx.py" "$shared/gen_register.py" 1000000 "$file"
fi

# One timed run: prints "seconds kilobytes" or fails with the command's stderr.
# The wall time is read from the clock in nanoseconds (GNU time shows 10 ms
# steps, a tenth of the 100,000-row floor); the peak memory from GNU time.
timed() {
    local log="$out/time.log" begin end
    begin=$(date +%s%N)
    if ! "${pinned[@]}" /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$out/stderr.log"; then
        echo "bench: failed: $*" >&2
        cat "$out/stderr.log" >&2
        return 1
    fi
    end=$(date +%s%N)
    awk -F': ' -v ns=$((end - begin)) '
        /Maximum resident set size/ { kb = $2 }
        END { printf "%.3f %d\n", ns / 1e9, kb }' "$log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command n times; prints "median_seconds median_megabytes all_seconds".
measure() {  # n command...
    local n=$1; shift
    local walls=() rss=()
    for ((i = 0; i < n; i++)); do
        local result
        result=$(timed "$@") || return 1
        read -r s kb <<<"$result"
        walls+=("$s"); rss+=("$kb")
    done
    local mw mr
    mw=$(printf '%s\n' "${walls[@]}" | median)
    mr=$(printf '%s\n' "${rss[@]}" | median)
    printf '%s %s %s\n' "$mw" "$(awk -v kb="$mr" 'BEGIN { printf "%.0f", kb / 1024 }')" \
        "$(IFS=,; echo "${walls[*]}")"
}

verdict() { awk -v v="$1" -v bar="$2" 'BEGIN { print (v <= bar) ? "ok" : "MISSED" }'; }

have_peer=no
if ((peer_runs > 0)) && "$python" -c 'import pandas, openpyxl' 2>/dev/null; then have_peer=yes; fi

report="$out/latest.md"
floors="$out/floors.md"
sheet_of() {  # workbook xml_out: the first sheet's XML, as the zip holds it
    "$python" -c 'import sys, zipfile; open(sys.argv[2], "wb").write(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))' "$1" "$2"
}
command -v igzip >/dev/null ||
    { echo "bench: needs igzip (Debian package isal: scripts/install-deps --bench)" >&2; exit 1; }

# The floor of a conversion: ISA-L's fastest deflate, on one core, of the
# sheet XML it reads (an .xlsx input's) and of the sheet XML it writes. No
# converter that reads and writes those bytes deflated can beat it by much.
# Prints the median seconds; the single figures go to floors.md.
floor_of() {  # label n sheet.xml...
    local label=$1 n=$2 total=0 xml result w mb all; shift 2
    for xml in "$@"; do
        echo "timing floor: igzip -1 of $(basename "$xml") ($n runs)..." >&2
        # One core: the first of the pinned ones.
        local pinned=()
        [[ -z "$pin" ]] || pinned=(taskset -c "${pin%%,*}")
        result=$(measure "$n" igzip -1 -T 1 -c "$xml") || return 1
        read -r w mb all <<<"$result"
        echo "| $label | $(basename "$xml") | $(du -m "$xml" | cut -f1) | $n | $w | $all |" >>"$floors"
        total=$(awk -v t="$total" -v w="$w" 'BEGIN { printf "%.3f", t + w }')
    done
    echo "$total"
}

{
    echo "| input | runs | median wall (s) | floor (s) | ratio | bar | median peak RSS (MB) | bar | all walls (s) |"
    echo "|---|---|---|---|---|---|---|---|---|"
} >"$report"
{
    echo "| floor of | sheet XML | MB | runs | igzip -1 -T 1 median (s) | all walls (s) |"
    echo "|---|---|---|---|---|---|"
} >"$floors"
declare -A ours floor_s
row() {  # program input n wall floor ratio_bar rss_bar mb all
    local ratio
    ratio=$(awk -v w="$4" -v f="$5" 'BEGIN { printf "%.2f", w / f }')
    local rss_cell=""
    [[ "$7" == - ]] || rss_cell="<= $7 MB: $(verdict "$8" "$7")"
    echo "| $1 $2 | $3 | $4 | $5 | ${ratio}x | <= ${6}x: $(verdict "$ratio" "$6") | $8 | $rss_cell | $9 |" >>"$report"
}
for spec in "register_100k.csv $runs 2.0 -" "register_100k.xlsx $runs 1.6 -" \
            "register_1m.csv $runs_1m 1.6 200" "register_1m.xlsx $runs_1m 1.6 250"; do
    read -r file n ratio_bar rss_bar <<<"$spec"
    echo "timing kestrune-cli convert $file ($n runs)..." >&2
    if ! result=$(measure "$n" "$cli" convert "$out/$file" -o "$out/ours.xlsx"); then
        echo "| convert $file | $n | failed: $(tail -n 1 "$out/stderr.log") | | | | | | |" >>"$report"
        continue
    fi
    read -r w mb all <<<"$result"
    ours[$file]=$w
    sheets=("$out/written.xml")
    sheet_of "$out/ours.xlsx" "$out/written.xml"
    if [[ $file == *.xlsx ]]; then
        sheet_of "$out/$file" "$out/read.xml"
        sheets=("$out/read.xml" "$out/written.xml")
    fi
    f=$(floor_of "$file" "$n" "${sheets[@]}")
    floor_s[$file]=$f
    rm -f "$out/read.xml" "$out/written.xml"
    row "convert" "$file" "$n" "$w" "$f" "$ratio_bar" "$rss_bar" "$mb" "$all"
done

# The wizard end to end (load, steps 2 to 4, export), beside the CLI and
# against the same floor; its settings and profiles go to a folder of its own.
if [[ -x "$build/bench/wizard_bench" ]]; then
    wizard_home=$(mktemp -d)
    for file in register_1m.csv register_1m.xlsx; do
        [[ -n "${floor_s[$file]:-}" ]] || continue
        echo "timing wizard_bench $file ($runs_1m runs)..." >&2
        if ! result=$(export XDG_CONFIG_HOME="$wizard_home" QT_QPA_PLATFORM=offscreen
                      measure "$runs_1m" "$build/bench/wizard_bench" "$out/$file" "$out/ours.xlsx"); then
            echo "| wizard $file | $runs_1m | failed: $(tail -n 1 "$out/stderr.log") | | | | | | |" >>"$report"
            continue
        fi
        read -r w mb all <<<"$result"
        row "wizard" "$file" "$runs_1m" "$w" "${floor_s[$file]}" 1.6 - "$mb" "$all"
    done
    rm -rf "$wizard_home"
fi

# Each stage alone, so that each run shows where the rest of the time goes.
{
    echo
    echo "| stage | runs | median wall (s) | median peak RSS (MB) | all walls (s) |"
    echo "|---|---|---|---|---|"
} >>"$report"
stage() {  # label n command...
    local label=$1 n=$2 result w mb all; shift 2
    echo "timing stage: $label ($n runs)..." >&2
    if result=$(measure "$n" "$@"); then
        read -r w mb all <<<"$result"
        echo "| $label | $n | $w | $mb | $all |" >>"$report"
    else
        echo "| $label | $n | failed: $(tail -n 1 "$out/stderr.log") | | |" >>"$report"
    fi
}
for file in register_100k.csv register_100k.xlsx register_1m.csv register_1m.xlsx; do
    n=$runs; [[ $file != register_1m.* ]] || n=$runs_1m
    stage "reading alone: load_table $file" "$n" "$build/bench/load_table" "$out/$file"
done
for rows in 100000 1000000; do
    n=$runs; ((rows < 1000000)) || n=$runs_1m
    stage "export alone: export_bench $rows (rows x 12 columns)" "$n" \
        "$build/bench/export_bench" "$rows" "$out/ours.xlsx"
done
{ echo; cat "$floors"; } >>"$report"

if [[ $have_peer == yes ]]; then
    {
        echo
        echo "| input | peer runs | peer median wall (s) | peer median peak RSS (MB) | ours (s) | ratio | bar |"
        echo "|---|---|---|---|---|---|---|"
    } >>"$report"
    # The peer at 100,000 rows only: at a million it takes a quarter of an hour.
    for file in register_100k.csv register_100k.xlsx; do
        [[ -n "${ours[$file]:-}" ]] || continue
        echo "timing peer_pandas.py $file ($peer_runs runs, about a minute each)..." >&2
        read -r w mb _ <<<"$(measure "$peer_runs" "$python" "$shared/peer_pandas.py" "$out/$file" "$out/peer.xlsx")"
        ratio=$(awk -v p="$w" -v o="${ours[$file]}" 'BEGIN { printf "%.0f", p / o }')
        echo "| $file | $peer_runs | $w | $mb | ${ours[$file]} | ${ratio}x | >= 25x: $(awk -v r="$ratio" 'BEGIN { print (r >= 25) ? "ok" : "MISSED" }') |" >>"$report"
    done
elif ((peer_runs > 0)); then
    echo >>"$report"
    echo "Peer not run: needs python3-pandas and python3-openpyxl (scripts/install-deps --bench)." >>"$report"
fi
rm -f "$out/ours.xlsx" "$out/peer.xlsx" "$out/time.log" "$out/stderr.log" "$floors"
cat "$report"
