#!/usr/bin/env bash
# Gives a newcomer a real database to try the program on: on the first run it creates a small demo
# database beside the build (embedded engine, no server needed) and lists it in section Datenbanken
# of the program INI file beside the executable. An existing Datenbanken section is never touched.
#
# Usage: demo-database.sh <folder of the executable>
set -euo pipefail

BIN_DIR="$(cd "$1" && pwd)"
DEMO_DIR="$(dirname "$BIN_DIR")/demo"
DATABASE="$DEMO_DIR/demo.fdb"
PROGRAM_INI="$BIN_DIR/wartungskonsole.ini"

create_database() {
    local script
    mkdir -p "$DEMO_DIR"
    script="$(mktemp)"
    cat >"$script" <<SQL
SET SQL DIALECT 3;
CREATE DATABASE '$DATABASE' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;
CREATE TABLE KUNDEN (
    ID INTEGER NOT NULL PRIMARY KEY,
    NAME VARCHAR(60) NOT NULL,
    ORT VARCHAR(40)
);
CREATE TABLE ARTIKEL (
    ID INTEGER NOT NULL PRIMARY KEY,
    BEZEICHNUNG VARCHAR(60) NOT NULL,
    PREIS NUMERIC(10, 2) NOT NULL
);
CREATE TABLE BESTELLUNGEN (
    ID INTEGER NOT NULL PRIMARY KEY,
    KUNDE INTEGER NOT NULL REFERENCES KUNDEN (ID),
    ARTIKEL INTEGER NOT NULL REFERENCES ARTIKEL (ID),
    MENGE INTEGER NOT NULL,
    DATUM DATE NOT NULL
);
CREATE INDEX BESTELLUNGEN_DATUM ON BESTELLUNGEN (DATUM);
INSERT INTO KUNDEN VALUES (1, 'Müller Maschinenbau GmbH', 'Stuttgart');
INSERT INTO KUNDEN VALUES (2, 'Schröder & Söhne KG', 'Hamburg');
INSERT INTO KUNDEN VALUES (3, 'Bäckerei Weiß', 'München');
INSERT INTO KUNDEN VALUES (4, 'Fischer Logistik AG', 'Bremen');
INSERT INTO ARTIKEL VALUES (1, 'Schraube M6 x 20', 0.12);
INSERT INTO ARTIKEL VALUES (2, 'Mutter M6', 0.05);
INSERT INTO ARTIKEL VALUES (3, 'Winkel verzinkt 40 mm', 1.89);
INSERT INTO ARTIKEL VALUES (4, 'Dübel 8 mm', 0.09);
SET TERM ^;
EXECUTE BLOCK AS
    DECLARE I INTEGER = 1;
BEGIN
    WHILE (I <= 500) DO BEGIN
        INSERT INTO BESTELLUNGEN VALUES (:I, MOD(:I, 4) + 1, MOD(:I * 7, 4) + 1, MOD(:I, 50) + 1,
                                         DATEADD(-MOD(:I, 365) DAY TO DATE '2025-12-31'));
        I = I + 1;
    END
END^
SET TERM ;^
COMMIT;
SQL
    if ! isql-fb -q -ch UTF8 -i "$script" >"$DEMO_DIR/create.log" 2>&1; then
        rm -f "$script" "$DATABASE"
        echo "Die Demo-Datenbank konnte nicht angelegt werden (siehe $DEMO_DIR/create.log)." >&2
        return 1
    fi
    rm -f "$script"
    # The local server may open it too (as "localhost:$DATABASE").
    if id firebird >/dev/null 2>&1; then
        chown -R firebird:firebird "$DEMO_DIR" 2>/dev/null || true
    fi
    echo "Demo-Datenbank angelegt: $DATABASE"
}

has_section() {
    grep -qiE '^[[:space:]]*\[[[:space:]]*Datenbanken[[:space:]]*\][[:space:]]*'$'\r''?$' "$1"
}

list_database() {
    local end=$'\n'
    if [ -e "$PROGRAM_INI" ]; then
        if has_section "$PROGRAM_INI"; then
            return 0
        fi
        # Lines end the way the file's lines already end.
        if grep -q $'\r$' "$PROGRAM_INI"; then
            end=$'\r\n'
        fi
        if [ -s "$PROGRAM_INI" ] && [ -n "$(tail -c 1 "$PROGRAM_INI")" ]; then
            printf '%s' "$end" >>"$PROGRAM_INI"
        fi
    fi
    printf '[Datenbanken]%s0=%s%s' "$end" "$DATABASE" "$end" >>"$PROGRAM_INI"
}

if [ ! -e "$DATABASE" ]; then
    create_database || exit 0
fi
list_database
