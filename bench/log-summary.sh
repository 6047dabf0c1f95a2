#!/usr/bin/env bash
# Measures the log summary on generated server logs of 1 GiB (both header forms): the time of
# `wc -l` on the same file (the floor), of the summary with the viewer's default options, and of
# an awk program doing the same grouping (bench/log-summary.awk), the peak memory of the summary,
# and the ratios. Targets: summary <= 3 x wc -l, awk >= 10 x summary, peak memory <= 2 x file size.
# Then times the log viewer's first page, long lines wrapped, on the Firebird 3 log (target: within
# 2 s) and runs the Google Benchmark program on logs held in memory.
#
# Usage: bench/log-summary.sh [build folder]
#   WK_BENCH_SIZE  size of the generated logs in bytes (default 1073741824)
#   WK_BENCH_DIR   where they are kept between runs (default /tmp/wk-bench)
#   WK_BENCH_ROUNDS  turns of `wc -l` and the summary (default 5)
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

ROUNDS="${WK_BENCH_ROUNDS:-5}"

# The wall-clock seconds a command takes (bash's own clock: no process of its own to start).
TIMEFORMAT=%3R
seconds() { { time "$@" >/dev/null 2>&1; } 2>&1; }

# The machine is shared and its speed drifts, so `wc -l` and the summary run in turns, ROUNDS
# times, and the best of each counts: both meet the machine in the same state. For the summary
# two times are kept: the summary itself, as summarize-log measures it (what the viewer waits for),
# and the whole program with printing its rows into a file (what the awk program is compared
# with).
echo "Rechner: $(nproc) Kerne, Last $(cut -d' ' -f1-3 /proc/loadavg), $ROUNDS Durchgänge"
for form in firebird3 classic; do
    log="$WORK/$form-$SIZE.log"
    if [ ! -f "$log" ]; then
        "$BIN/generate-log" "$form" "$SIZE" "$log"
    fi
    cat "$log" >/dev/null # from the page cache for every contender
    rounds="$WORK/$form.rounds"
    : >"$rounds"
    for _ in $(seq "$ROUNDS"); do
        wc_wall=$(seconds wc -l "$log")
        process_wall=$(seconds sh -c '"$0" -f %M -o "$1" "$2" --timing "$3" >"$4" 2>"$5"' \
            "$TIME" "$WORK/peak.txt" "$BIN/summarize-log" "$log" "$WORK/$form.summary" \
            "$WORK/timing.txt")
        read -r summary_seconds _ <"$WORK/timing.txt"
        echo "$wc_wall $summary_seconds $process_wall $(cat "$WORK/peak.txt")" >>"$rounds"
    done
    awk_wall=$(seconds sh -c 'LC_ALL=C awk -f "$0" "$1" >"$2"' "$ROOT/bench/log-summary.awk" "$log" \
        "$WORK/$form.awk")
    same="gleich"
    cmp -s "$WORK/$form.summary" "$WORK/$form.awk" || same="VERSCHIEDEN"
    rows=$(wc -l <"$WORK/$form.summary")
    bytes=$(stat -c %s "$log")
    awk -v form="$form" -v aw="$awk_wall" -v bytes="$bytes" -v rows="$rows" -v same="$same" '
        function least(current, value) { return current == "" || value < current ? value : current }
        { wc = least(wc, $1); sum = least(sum, $2); proc = least(proc, $3); peak = peak > $4 ? peak : $4 }
        END {
            printf "%s: %d Zeilen der Zusammenfassung, %.0f MiB Log\n", form, rows, bytes / 1048576
            printf "  wc -l:                                %6.2f s\n", wc
            printf "  Zusammenfassung:                      %6.2f s   = %.1f x wc -l   Ziel <= 3\n", sum, sum / wc
            printf "  summarize-log mit Ausgabe der Zeilen: %6.2f s   = %.1f x wc -l\n", proc, proc / wc
            printf "  awk mit Ausgabe der Zeilen:           %6.2f s   = %.1f x summarize-log   Ziel >= 10\n", aw, aw / proc
            printf "  Speicherspitze: %.0f MiB = %.2f x Dateigröße   Ziel <= 2\n", peak / 1024, peak * 1024 / bytes
            printf "  Ausgabe von summarize-log und awk: %s\n", same
        }' "$rounds"
done

echo
echo "Erste Seite der Logdatei im Betrachter (Ziel <= 2000 ms; drei Läufe):"
for _ in 1 2 3; do
    QT_QPA_PLATFORM=offscreen "$BIN/logview-first-page" "$WORK/firebird3-$SIZE.log" 2>/dev/null
done

echo
echo "Google Benchmark (Protokolle von 64 MiB im Speicher):"
"$BIN/bench_log_summary" --benchmark_min_time=0.5 2>/dev/null
