#!/usr/bin/env bash
# Measures what the restore beside the database costs a rebuild: `wartung neuaufbau` (disconnect,
# backup, restore into a file beside the database, check it, exchange it with the database, read
# it through the server, remove the old file) against the same tools run in place by a shell:
# gfix -shut -force 1, gbak -b, gbak -rep straight over the database, as a rebuild did before.
# The shell does not start a program or read settings, so the comparison errs against wartung.
# Every turn starts with everything written to the disk, so that no turn pays for the one before.
# Target: the rebuild with the restore beside the database takes at most 1.10 times the one in
# place. For comparison it then times the same tool runs beside the database by a shell, each new
# file synced and renamed into place, without any check: what writing beside costs by itself
# (about 1.07 to 1.10 here), which the rebuild may not exceed by more than a few hundredths.
#
# Usage: bench/side-restore-rebuild.sh [build folder]
#   WK_BENCH_ROWS    rows of the database (default 600000, about 100 MB)
#   WK_BENCH_ROUNDS  turns of each rebuild (default 3)
#   WK_BENCH_DIR     where the database is kept (default /tmp/wk-bench-side-restore)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/lib/bench.sh"
BUILD_DIR="${1:-${WK_BUILD_DIR:-$ROOT/build}}"
ROWS="${WK_BENCH_ROWS:-600000}"
ROUNDS="${WK_BENCH_ROUNDS:-3}"
WORK="${WK_BENCH_DIR:-/tmp/wk-bench-side-restore}"

build_wartung "$BUILD_DIR"

mkdir -p "$WORK/temp"
# The running server restores beside the database, as its own user: the folder is the server's,
# as a database folder on a server machine is.
chown firebird:firebird "$WORK"
DATABASE="$WORK/kunde.fdb"
if [ ! -f "$DATABASE" ]; then
    isql-fb -q >/dev/null <<SQL
create database '$DATABASE' page_size 8192;
create table ITEMS (ID integer not null primary key, NAME varchar(160));
set term ^;
execute block as declare i integer = 0; begin
  while (i < $ROWS) do begin
    insert into ITEMS values (:i, uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid())
                                  || uuid_to_char(gen_uuid()) || :i);
    i = i + 1;
  end
end^
set term ;^
commit;
SQL
fi
# A database the server serves belongs to the server's user.
chown firebird:firebird "$DATABASE"
echo "Datenbank: $(du -m "$DATABASE" | cut -f1) MB, $ROWS Zeilen"

PASSWORD="$(sysdba_password)"
write_settings "$WORK" False "TempPath=$WORK/temp/"

in_place() {
    export ISC_PASSWORD="$PASSWORD"
    /usr/bin/gfix -shut -force 1 -User SYSDBA "$DATABASE" >"$WORK/inplace.txt" 2>&1 || true
    /usr/bin/gbak -b "$DATABASE" "$WORK/temp/kunde.Bak" -User SYSDBA >>"$WORK/inplace.txt" 2>&1
    /usr/bin/gbak -rep "$WORK/temp/kunde.Bak" "$DATABASE" -User SYSDBA >>"$WORK/inplace.txt" 2>&1
    # gbak creates the file anew, as root; the server must still be able to open it.
    chown firebird:firebird "$DATABASE"
    [ ! -s "$WORK/inplace.txt" ] || grep -q '^Target shutdown mode is invalid' "$WORK/inplace.txt"
}

beside() {
    "$WARTUNG" --einstellungen "$WORK" neuaufbau "$DATABASE" >"$WORK/wartung.txt" 2>&1
}

# What writing beside costs by itself, without any check: the same tool runs by a shell, the backup
# into a new file that is synced and renamed over the old one, the restore into a new file that is
# synced and renamed over the database.
beside_plain() {
    export ISC_PASSWORD="$PASSWORD"
    /usr/bin/gfix -shut -force 1 -User SYSDBA "$DATABASE" >"$WORK/plain.txt" 2>&1 || true
    /usr/bin/gbak -b "$DATABASE" "$WORK/temp/kunde.Bak.neu" -User SYSDBA >>"$WORK/plain.txt" 2>&1
    sync "$WORK/temp/kunde.Bak.neu"
    mv "$WORK/temp/kunde.Bak.neu" "$WORK/temp/kunde.Bak"
    /usr/bin/gbak -rep "$WORK/temp/kunde.Bak" "$DATABASE.neu" -User SYSDBA >>"$WORK/plain.txt" 2>&1
    chown firebird:firebird "$DATABASE.neu"
    sync "$DATABASE.neu"
    mv "$DATABASE.neu" "$DATABASE"
    [ ! -s "$WORK/plain.txt" ] || grep -q '^Target shutdown mode is invalid' "$WORK/plain.txt"
}

rows() {
    echo "select count(*) from ITEMS;" | ISC_PASSWORD="$PASSWORD" isql-fb -q -user SYSDBA "$DATABASE" \
        | tr -d ' \n' | sed 's/COUNT=*//'
}

# Both must work, and keep every row, before they are timed.
in_place || { echo "Der Neuaufbau an Ort und Stelle ist fehlgeschlagen:"; cat "$WORK/inplace.txt"; exit 1; }
beside || { echo "Der Neuaufbau mit Wiederherstellung daneben ist fehlgeschlagen:"; cat "$WORK/wartung.txt"; exit 1; }
[ "$(rows)" = "$ROWS" ] || { echo "Nach dem Neuaufbau fehlen Zeilen: $(rows) von $ROWS"; exit 1; }

# The rebuild in place leaves the restored database in memory, not yet written; the rebuild after
# it would write it out when it first opens the database. Every turn starts with all written.
settle() {
    sync
}

status=0
compare_in_turns "$ROUNDS" 1.10 "an Ort und Stelle" in_place daneben beside settle || status=$?
[ "$(rows)" = "$ROWS" ] || { echo "Nach den Durchgängen fehlen Zeilen: $(rows) von $ROWS"; exit 1; }
echo
echo "Zum Vergleich: dieselben Schritte daneben durch eine Shell, ohne jede Prüfung"
compare_in_turns "$ROUNDS" 1.10 "an Ort und Stelle" in_place "Shell daneben" beside_plain settle || true
[ "$(rows)" = "$ROWS" ] || { echo "Nach den Durchgängen fehlen Zeilen: $(rows) von $ROWS"; exit 1; }
exit "$status"
