#!/bin/bash
# Rounds of rebuild, repair, backup and restore of a real local database through `wartung` with
# isVersion7=True (backups through the backup service inside the tool, rebuild and repair through
# gbak), while every processor is kept busy. A round counts only when every step ends with status 0
# and the database still holds every row. Needs root (embedded engine) and a built tree.
#
#   bench/local-maintenance-under-load.sh [ROUNDS]     (default 20)
set -u

ROUNDS=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/lib/bench.sh"
WARTUNG=${WARTUNG:-$ROOT/build/bin/wartung}
ROWS=2000
WORK=$(mktemp -d)
BUSY=()

cleanup() {
    for pid in "${BUSY[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

[ -x "$WARTUNG" ] || { echo "wartung fehlt: $WARTUNG (erst bauen)" >&2; exit 2; }
PASSWORD=$(sysdba_password)
[ -n "$PASSWORD" ] || { echo "SYSDBA-Passwort nicht lesbar" >&2; exit 2; }

DATABASE="$WORK/last.fdb"
write_settings "$WORK" True "TempPath=$WORK/" "BackupPath=$WORK/"

export ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD"
isql-fb -q <<SQL >/dev/null || { echo "Datenbank konnte nicht angelegt werden" >&2; exit 2; }
create database '$DATABASE';
create table ITEMS (ID integer not null primary key, NAME varchar(80));
commit;
set term ^;
execute block as declare n integer = 1; begin
  while (n <= $ROWS) do begin insert into ITEMS values (:n, 'Zeile ' || :n); n = n + 1; end
end^
set term ;^
commit;
SQL

rows() {
    echo "select count(*) from ITEMS;" | isql-fb -q "$DATABASE" 2>&1 | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'
}

for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    BUSY+=($!)
done

good=0
for round in $(seq "$ROUNDS"); do
    ok=1
    for command in neuaufbau reparieren sichern wiederherstellen; do
        "$WARTUNG" --einstellungen "$WORK" "$command" "$DATABASE" >"$WORK/out.txt" 2>&1
        status=$?
        count=$(rows)
        if [ "$status" -ne 0 ] || [ "$count" != "$ROWS" ]; then
            echo "Runde $round, $command: Status $status, $count von $ROWS Zeilen; letzte Zeile: $(tail -n 1 "$WORK/out.txt")"
            ok=0
        fi
    done
    [ "$ok" -eq 1 ] && good=$((good + 1))
done

echo "$good of $ROUNDS rounds (rebuild, repair, backup, restore) succeeded with all $ROWS rows kept, $(nproc) processors busy"
[ "$good" -eq "$ROUNDS" ]
