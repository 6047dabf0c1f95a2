#!/usr/bin/env bash
# Measures the log summary on generated server logs of 1 GiB (both header forms): the time of
# `wc -l` on the same file (the floor), of summarize-log with the viewer's default options, and of
# an awk program doing the same grouping (bench/log-summary.awk), the peak memory of the summary,
# and the ratios. Targets: summary <= 3 x wc -l, awk >= 10 x summary, peak memory <= 2 x file size.
# Then times the log viewer's first page on the Firebird 3 log (target: within 2 s) and runs the
# Google Benchmark program on logs held in memory.
#
# Usage: bench/log-summary.sh [build folder]
#   WK_BENCH_SIZE  size of the generated logs in bytes (default 1073741824)
#   WK_BENCH_DIR   where they are kept between runs (default /tmp/wk-bench)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-${WK_BUILD_DIR:-$ROOT/build}}"
SIZE="${WK_BENCH_SIZE:-1073741824}"
WORK="${WK_BENCH_DIR:-/tmp/wk-bench}"
TIME=/usr/bin/time

if [ ! -x "$TIME" ]; then
    source "$ROOT/scripts/lib/common.sh"
    ensure_packages
fi
export CCACHE_BASEDIR="$ROOT"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target generate-log summarize-log bench_log_summary \
    logview-first-page >/dev/null
BIN="$BUILD_DIR/bin"
mkdir -p "$WORK"

# Runs a command with /usr/bin/time; prints "wall user+sys peak-KiB".
measure() {
    local out="$1"
    shift
    "$TIME" -f '%e %U %S %M' -o "$WORK/time.txt" "$@" >"$out"
    awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' "$WORK/time.txt"
}

# The best (least CPU) of three runs.
best_of_three() {
    local out="$1"
    shift
    for _ in 1 2 3; do measure "$out" "$@"; done | sort -k2,2n | head -1
}

echo "Rechner: $(nproc) Kerne, Last $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-22s %-22s %-22s %-8s %s\n' Form "wc -l (s Wand/CPU)" "Zusammenfassung" "awk" Zeilen \
    "Verhältnisse"
for form in firebird3 classic; do
    log="$WORK/$form-$SIZE.log"
    if [ ! -f "$log" ]; then
        "$BIN/generate-log" "$form" "$SIZE" "$log"
    fi
    cat "$log" >/dev/null # from the page cache for every contender
    read -r wc_wall wc_cpu _ < <(best_of_three /dev/null wc -l "$log")
    read -r sum_wall sum_cpu sum_peak < <(best_of_three "$WORK/$form.summary" "$BIN/summarize-log" "$log")
    read -r awk_wall awk_cpu _ < <(measure "$WORK/$form.awk" env LC_ALL=C awk -f "$ROOT/bench/log-summary.awk" "$log")
    same="gleich"
    cmp -s "$WORK/$form.summary" "$WORK/$form.awk" || same="VERSCHIEDEN"
    rows=$(wc -l <"$WORK/$form.summary")
    bytes=$(stat -c %s "$log")
    awk -v form="$form" -v ww="$wc_wall" -v wc="$wc_cpu" -v sw="$sum_wall" -v sc="$sum_cpu" \
        -v aw="$awk_wall" -v ac="$awk_cpu" -v peak="$sum_peak" -v bytes="$bytes" -v rows="$rows" \
        -v same="$same" 'function ratio(a, b) { return b > 0 ? a / b : 0 }
        BEGIN {
            printf "%-10s %-22s %-22s %-22s %-8s\n", form, sprintf("%.2f / %.2f", ww, wc),
                sprintf("%.2f / %.2f", sw, sc), sprintf("%.2f / %.2f", aw, ac), rows
            printf "  Zusammenfassung / wc -l: %.1f (Wand), %.1f (CPU)   Ziel <= 3\n", ratio(sw, ww), ratio(sc, wc)
            printf "  awk / Zusammenfassung:   %.1f (Wand), %.1f (CPU)   Ziel >= 10\n", ratio(aw, sw), ratio(ac, sc)
            printf "  Speicherspitze: %.0f MiB = %.2f x Dateigröße (%.0f MiB)   Ziel <= 2\n", peak / 1024,
                ratio(peak * 1024, bytes), bytes / 1048576
            printf "  Ausgabe von Zusammenfassung und awk: %s\n", same
        }'
done

echo
echo "Erste Seite der Logdatei im Betrachter (Ziel <= 2000 ms; drei Läufe):"
for _ in 1 2 3; do
    QT_QPA_PLATFORM=offscreen "$BIN/logview-first-page" "$WORK/firebird3-$SIZE.log" 2>/dev/null
done

echo
echo "Google Benchmark (Protokolle von 64 MiB im Speicher):"
"$BIN/bench_log_summary" --benchmark_min_time=0.5 2>/dev/null
