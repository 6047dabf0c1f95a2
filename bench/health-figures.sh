#!/usr/bin/env bash
# Measures the health look of many databases: `wartung zustand --liste` reading the figures of
# every database through the running server against a shell loop of `fbstat -h` over the same
# files, which reads only each file's header page and judges nothing. The program attaches to each
# database through the server, reads the information items and the monitoring tables in one
# transaction and detaches.
# Target: the health look takes at most 1.5 times the shell loop. For comparison the benchmark also
# times what no reading through the server can go below: opening and closing every database
# through the server, as many at once as the health look, without asking anything.
#
# Usage: bench/health-figures.sh [build folder]
#   WK_BENCH_DATABASES  number of databases (default 50)
#   WK_BENCH_ROUNDS     turns of the loop and the health look (default 7)
#   WK_BENCH_DIR        where the databases are kept (default /tmp/wk-bench-health)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/lib/bench.sh"
BUILD_DIR="${1:-${WK_BUILD_DIR:-$ROOT/build}}"
COUNT="${WK_BENCH_DATABASES:-50}"
ROUNDS="${WK_BENCH_ROUNDS:-7}"
WORK="${WK_BENCH_DIR:-/tmp/wk-bench-health}"
source "$ROOT/scripts/lib/common.sh"

build_wartung "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j2 --target attach-only >/dev/null
start_firebird_server

# Small databases, one made by isql and copied; the server may read and write them all.
mkdir -p "$WORK/db"
chmod 755 "$WORK" "$WORK/db"
if [ ! -f "$WORK/db/vorlage.fdb" ]; then
    isql-fb -q >/dev/null <<SQL
create database '$WORK/db/vorlage.fdb';
create table ITEMS (ID integer not null primary key, NAME varchar(40));
commit;
SQL
fi
: >"$WORK/liste.txt"
for number in $(seq "$COUNT"); do
    database="$WORK/db/klein$number.fdb"
    [ -f "$database" ] || cp "$WORK/db/vorlage.fdb" "$database"
    echo "$database" >>"$WORK/liste.txt"
done
chown -R firebird:firebird "$WORK/db"

write_settings "$WORK" False

shell_loop() {
    while IFS= read -r database; do
        fbstat -h "$database" >"$WORK/loop.txt" 2>&1
    done <"$WORK/liste.txt"
}

health_look() {
    "$WARTUNG" --einstellungen "$WORK" zustand --tsv --liste "$WORK/liste.txt" >"$WORK/zustand.txt" 2>&1
}

# Both must do the work before they are timed: every database read and judged OK.
shell_loop
health_look || { echo "Der Zustand konnte nicht gelesen werden:"; cat "$WORK/zustand.txt"; exit 1; }
judged=$(cut -f2 "$WORK/zustand.txt" | grep -c '^OK$' || true)
if [ "$judged" != "$COUNT" ]; then
    echo "wartung zustand hat $judged von $COUNT Datenbanken als OK gelesen:"
    cat "$WORK/zustand.txt"
    exit 1
fi

# The least any reading through the server costs: each database opened and closed, nothing asked.
attach_only() {
    ISC_PASSWORD="$(sysdba_password)" "$BUILD_DIR/bin/attach-only" SYSDBA "$WORK/liste.txt"
}
attach_only >/dev/null || { echo "Die Datenbanken ließen sich über den Server nicht öffnen"; exit 1; }

echo "$COUNT Datenbanken"
status=0
compare_in_turns "$ROUNDS" 1.5 fbstat-Schleife shell_loop "wartung zustand" health_look || status=$?
echo
echo "Untergrenze: nur Öffnen und Schließen jeder Datenbank über den Server"
compare_in_turns "$ROUNDS" 1.5 fbstat-Schleife shell_loop "nur öffnen" attach_only || true
exit "$status"
