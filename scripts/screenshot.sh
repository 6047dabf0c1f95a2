#!/usr/bin/env bash
# Takes pictures under Xvfb: the main window at its first start, with the hint on the demo
# database and one toolbar button more than its first row holds (docs/main-window.png), the backup
# dialog (docs/backup-dialog.png), the progress window during the rebuild of a database of a million rows
# (docs/progress-window.png), and a log viewer on a generated server log, once with its long lines
# wrapped on the page "Logdatei" (docs/log-page.png) and once with its summary
# (docs/log-summary.png), and the health window on four databases of the local server, one held back by
# an open isql transaction (docs/health-window.png).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --target wk_main_window_screenshot wk_log_summary_screenshot generate-log \
    wk_health_window_screenshot

# A short, stable folder, since the picture shows the database's path.
WORK="${TMPDIR:-/tmp}/wartungskonsole"
rm -rf "$WORK"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin" "$ROOT/docs"
# The demo database of the first run, listed in the program INI file.
printf '[System]\r\nDatumsformatDeutschErzwingen=False\r\n' >"$WORK/bin/wartungskonsole.ini"
"$ROOT/scripts/lib/demo-database.sh" "$WORK/bin" >/dev/null
DATABASE="$WORK/demo/demo.fdb"
printf '1=/srv/firebird/lager.fdb\r\n2=localhost:/srv/firebird/kunden.fdb\r\n' \
    >>"$WORK/bin/wartungskonsole.ini"
# The local server runs, as on an administrator's machine; every run logs in to it as SYSDBA.
start_firebird_server
PASSWORD="$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)"
# It holds the password: private from the start.
(umask 077 && cat >"$WORK/bin/Setting.Ini") <<INI
[INI-DATEI]
Global=.

[interbase]
Path=
isVersion7=False
BackupPath=/srv/sicherung/
AdminUser=SYSDBA
AdminPassword=$PASSWORD

[Buttons]
1=acDoValidate
2=acDoShutdown
3=-
4=AcSweepOff
5=acSweepOn
6=acDoSweep
7=-
8=acDoRestruct
9=acRepair
10=-
11=acDoBackup
12=acDoRestore
13=-
14=acViewLog
15=acInfo
16=acDeleteLog
INI

cd "$WORK/bin"
# Started as scripts/run starts it, which names the demo database.
WK_DEMO_DATABASE="$DATABASE" XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_main_window_screenshot" "$ROOT/docs/main-window.png"
XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_main_window_screenshot" "$ROOT/docs/backup-dialog.png" "$DATABASE" acDoBackup

# A database large enough that its rebuild runs for a while (embedded engine, no server needed).
LARGE="$WORK/gross/lager.fdb"
mkdir -p "$WORK/gross"
isql-fb -q >/dev/null <<SQL
create database '$LARGE' default character set WIN1252;
create table ARTIKEL (ID integer not null primary key, BEZEICHNUNG varchar(60));
commit;
set term ^;
execute block as declare i integer = 1; begin
  while (i <= 1000000) do begin
    insert into ARTIKEL values (:i, 'Artikel ' || :i); i = i + 1; end
end^
set term ;^
commit;
SQL
XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_main_window_screenshot" "$ROOT/docs/progress-window.png" "$LARGE" \
    acDoRestruct fortschritt

"$BUILD_DIR/bin/generate-log" firebird3 60000 "$WORK/firebird.log" >/dev/null
XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_log_summary_screenshot" "$ROOT/docs/log-page.png" "$WORK/firebird.log" logdatei
XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_log_summary_screenshot" "$ROOT/docs/log-summary.png" "$WORK/firebird.log"

# The health window: databases of the local server, through it with SYSDBA; one without forced
# writes, one whose oldest transaction an isql session keeps open while others commit, one missing.
HEALTH="$WORK/zustand"
mkdir -p "$HEALTH/db"
chmod 755 "$WORK" "$HEALTH" "$HEALTH/db"
for name in kunden lager buchhaltung; do
    echo "create database '$HEALTH/db/$name.fdb'; create table POSTEN (ID integer); commit;" |
        isql-fb -q >/dev/null
done
chown -R firebird:firebird "$HEALTH/db"
printf '[INI-DATEI]\nGlobal=.\n\n[interbase]\nAdminUser=SYSDBA\nAdminPassword=%s\n' "$PASSWORD" \
    >"$HEALTH/Setting.Ini"
chmod 600 "$HEALTH/Setting.Ini"
printf '[System]\nDatumsformatDeutschErzwingen=False\n\n[Zustand]\nAbstand=20\nAlter=60\nVerlauf=%s\n' \
    "$HEALTH/zustand.tsv" >"$HEALTH/wartungskonsole.ini"
# Three days of hourly looks at buchhaltung.fdb, as the timer keeps them: the next transaction
# climbs, and on the last day one transaction stays open and the gap grows.
for hour in $(seq 72 -1 1); do
    next=$((5000 + (72 - hour) * 140))
    oat=$next
    [ "$hour" -le 20 ] && oat=$((5000 + 52 * 140))
    printf '%s\t%s\tOK\t8192\t12.0\t1605632\t%d\t%d\t%d\t%d\t%d\t20000\tan\tonline\t3\t\t\n' \
        "$(date -u -d "-$hour hours" +%Y-%m-%dT%H:%M:%SZ)" "$HEALTH/db/buchhaltung.fdb" \
        "$next" "$((oat - 2))" "$oat" "$oat" "$((next - oat))"
done >"$HEALTH/zustand.tsv"
ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" gfix -write async "localhost:$HEALTH/db/lager.fdb"
# isql reads and keeps its transaction open in the background while 30 others commit.
(echo "select count(*) from POSTEN;"; sleep 8; echo "rollback; quit;") |
    ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" isql-fb -q "localhost:$HEALTH/db/buchhaltung.fdb" >/dev/null &
ISQL=$!
sleep 1
for commit in $(seq 30); do
    echo "insert into POSTEN values ($commit); commit;"
done | ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" isql-fb -q "localhost:$HEALTH/db/buchhaltung.fdb" >/dev/null
(cd "$HEALTH" && XDG_CONFIG_HOME="$WORK" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
    "$BUILD_DIR/bin/wk_health_window_screenshot" "$ROOT/docs/health-window.png" \
    "$HEALTH/db/kunden.fdb" "$HEALTH/db/lager.fdb" "$HEALTH/db/buchhaltung.fdb" "$HEALTH/db/archiv.fdb")
wait "$ISQL"
