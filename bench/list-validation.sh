#!/usr/bin/env bash
# Measures a list validation of small real databases: `wartung pruefen --liste` against a shell
# loop that calls gfix with the same switches on the same databases through the running server
# (`localhost:` + path, as an administrator scripts it on such a server), one after the other,
# with the output of each call in a file as the program has it. The databases belong to the
# server's user, as Debian installs them, so the program goes through the server too. Its cost is
# what it adds around the tools: starting, reading its settings, asking the server once per
# database whether it opens it, waiting for each gfix, reading its output back.
# Target: the list run takes at most 1.10 times the shell loop.
#
# Usage: bench/list-validation.sh [build folder]
#   WK_BENCH_DATABASES  number of databases (default 20)
#   WK_BENCH_ROUNDS     turns of the loop and the list run (default 7)
#   WK_BENCH_DIR        where the databases are kept (default /tmp/wk-bench-validation)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/lib/bench.sh"
BUILD_DIR="${1:-${WK_BUILD_DIR:-$ROOT/build}}"
COUNT="${WK_BENCH_DATABASES:-20}"
ROUNDS="${WK_BENCH_ROUNDS:-7}"
WORK="${WK_BENCH_DIR:-/tmp/wk-bench-validation}"
GFIX=/usr/bin/gfix
SWITCHES="-Validate -full -ignore -No_Update"

build_wartung "$BUILD_DIR"

# Small databases, each with a table of 200 rows, given to the server's user.
mkdir -p "$WORK/db"
: >"$WORK/liste.txt"
for number in $(seq "$COUNT"); do
    database="$WORK/db/klein$number.fdb"
    if [ ! -f "$database" ]; then
        isql-fb -q >/dev/null <<SQL
create database '$database';
create table ITEMS (ID integer not null primary key, NAME varchar(40));
set term ^;
execute block as declare i integer = 0; begin
  while (i < 200) do begin insert into ITEMS values (:i, 'Artikel ' || :i); i = i + 1; end
end^
set term ;^
commit;
SQL
    fi
    echo "$database" >>"$WORK/liste.txt"
done
chown -R firebird:firebird "$WORK/db"
chmod 0660 "$WORK"/db/*.fdb

PASSWORD="$(sysdba_password)"
write_settings "$WORK" False

# The same work as a plain shell loop: gfix per database through the server, its output into one
# file.
shell_loop() {
    while IFS= read -r database; do
        ISC_PASSWORD="$PASSWORD" "$GFIX" $SWITCHES -User SYSDBA "localhost:$database" \
            >"$WORK/loop.txt" 2>&1
    done <"$WORK/liste.txt"
}

list_run() {
    "$WARTUNG" --einstellungen "$WORK" pruefen --liste "$WORK/liste.txt" >"$WORK/wartung.txt" 2>&1
}

# Both must do the work before they are timed.
shell_loop
list_run || { echo "Die Listenprüfung ist fehlgeschlagen:"; cat "$WORK/wartung.txt"; exit 1; }
checked=$(grep -c '^Es wurden keine Fehler gefunden$' "$WORK/wartung.txt" || true)
if [ "$checked" != "$COUNT" ]; then
    echo "Die Listenprüfung hat $checked von $COUNT Datenbanken geprüft:"
    cat "$WORK/wartung.txt"
    exit 1
fi

echo "$COUNT Datenbanken"
compare_in_turns "$ROUNDS" 1.10 Schleife shell_loop wartung list_run
