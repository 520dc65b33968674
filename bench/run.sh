#!/usr/bin/env bash
# Times kestrune-cli convert end to end on generated registers, and the
# pandas + openpyxl peer on the same files when Debian's modules are present.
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

# One timed run: prints "seconds kilobytes" or fails with the command's stderr.
timed() {
    local log="$out/time.log"
    if ! "${pinned[@]}" /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$out/stderr.log"; then
        echo "bench: failed: $*" >&2
        cat "$out/stderr.log" >&2
        return 1
    fi
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
        /Maximum resident set size/ { kb = $2 }
        END { printf "%.3f %d\n", s, kb }' "$log"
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
{
    echo "| input | runs | median wall (s) | bar | median peak RSS (MB) | bar | all walls (s) |"
    echo "|---|---|---|---|---|---|---|"
} >"$report"
declare -A ours
for spec in "register_100k.csv $runs 0.25 150" "register_100k.xlsx $runs 0.4 150" \
            "register_1m.csv $runs_1m 2.0 200"; do
    read -r file n wall_bar rss_bar <<<"$spec"
    echo "timing kestrune-cli convert $file ($n runs)..." >&2
    if ! result=$(measure "$n" "$cli" convert "$out/$file" -o "$out/ours.xlsx"); then
        echo "| $file | $n | failed: $(tail -n 1 "$out/stderr.log") | | | | |" >>"$report"
        continue
    fi
    read -r w mb all <<<"$result"
    ours[$file]=$w
    echo "| $file | $n | $w | <= $wall_bar s: $(verdict "$w" "$wall_bar") | $mb | <= $rss_bar MB: $(verdict "$mb" "$rss_bar") | $all |" >>"$report"
done

# The floors: each stage alone, and public tools on the same data, so that
# each run shows how far the conversion is from them.
{
    echo
    echo "| floor | runs | median wall (s) | median peak RSS (MB) | all walls (s) |"
    echo "|---|---|---|---|---|"
} >>"$report"
floor() {  # label n command...
    local label=$1 n=$2 result w mb all; shift 2
    echo "timing floor: $label ($n runs)..." >&2
    if result=$(measure "$n" "$@"); then
        read -r w mb all <<<"$result"
        echo "| $label | $n | $w | $mb | $all |" >>"$report"
    else
        echo "| $label | $n | failed: $(tail -n 1 "$out/stderr.log") | | |" >>"$report"
    fi
}
sheet_of() {  # workbook xml_out: the first sheet's XML, as the zip holds it
    "$python" -c 'import sys, zipfile; open(sys.argv[2], "wb").write(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))' "$1" "$2"
}
for file in register_100k.csv register_100k.xlsx register_1m.csv; do
    n=$runs; [[ $file != register_1m.csv ]] || n=$runs_1m
    floor "reading alone: load_table $file" "$n" "$build/bench/load_table" "$out/$file"
done
for rows in 100000 1000000; do
    n=$runs; ((rows < 1000000)) || n=$runs_1m
    floor "export alone: export_bench $rows (rows x 12 columns)" "$n" \
        "$build/bench/export_bench" "$rows" "$out/ours.xlsx"
done
if command -v igzip >/dev/null; then
    sheet_of "$out/register_100k.xlsx" "$out/sheet_100k.xml"
    igzip -1 -c "$out/sheet_100k.xml" >"$out/sheet_100k.xml.gz"
    mb=$(du -m "$out/sheet_100k.xml" | cut -f1)
    floor "inflate of the 100,000-row .xlsx's sheet ($mb MB): igzip -d" "$runs" \
        igzip -d -c "$out/sheet_100k.xml.gz"
    if "$cli" convert "$out/register_1m.csv" -o "$out/ours.xlsx" >/dev/null 2>&1; then
        sheet_of "$out/ours.xlsx" "$out/sheet_1m.xml"
        mb=$(du -m "$out/sheet_1m.xml" | cut -f1)
        # ISA-L is the writer's deflate; -T 2 shows whether igzip itself uses both cores.
        for threads in 1 2; do
            floor "deflate of the 1,000,000-row master's sheet ($mb MB): igzip -1 -T $threads" \
                "$runs_1m" igzip -1 -T "$threads" -c "$out/sheet_1m.xml"
        done
    fi
    rm -f "$out/sheet_100k.xml" "$out/sheet_100k.xml.gz" "$out/sheet_1m.xml"
else
    echo "| igzip floors not run: needs igzip (Debian package isal: scripts/install-deps --bench) | | | | |" >>"$report"
fi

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
else
    echo >>"$report"
    echo "Peer not run: needs python3-pandas and python3-openpyxl (scripts/install-deps --bench)." >>"$report"
fi
rm -f "$out/ours.xlsx" "$out/peer.xlsx" "$out/time.log" "$out/stderr.log"
cat "$report"
