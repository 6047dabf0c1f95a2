#!/bin/sh
# Starts the Wartungskonsole with the user's own settings files. On the first start the defaults are
# copied into the user's folder, so every user keeps toolbar, folders and database names of their own.
#
# The program folder is found from this launcher's own place, so an installation works under any
# prefix, from a package as from `cmake --install --prefix`. A settings file is only ever put in
# place whole: it is written into a temporary file beside it and renamed when complete. When the
# folder cannot be set up, the launcher says why on standard error and, where a display exists, in a
# message box of the program, and starts nothing.
set -u
LAUNCHER=$(readlink -f -- "$0")
PROGRAM_FOLDER=$(readlink -m -- "$(dirname -- "$LAUNCHER")/@PROGRAM_FOLDER_FROM_LAUNCHER@")
PROGRAM="$PROGRAM_FOLDER/@PROGRAM@"
SETTINGS=Setting.Ini
PROGRAM_INI=@PROGRAM@.ini

# The section and key that name the folder of the program INI file, as the program reads them:
# letter case ignored, blanks around them, a byte-order mark in front of the file, CR line ends.
HEADER='^\(\xef\xbb\xbf\)\?[[:blank:]]*\['
INI_FOLDER_HEADER='^\(\xef\xbb\xbf\)\?[[:blank:]]*\[[[:blank:]]*INI-DATEI[[:blank:]]*\][[:blank:]]*\r\?$'
INI_FOLDER_KEY='^\([[:blank:]]*Global[[:blank:]]*=\)'

# What this start has written so far; a failed start removes it again.
PREPARED=
PROGRAM_INI_PREPARED=
PLACED=

fail() {
    rm -f -- ${PREPARED:+"$PREPARED"} ${PROGRAM_INI_PREPARED:+"$PROGRAM_INI_PREPARED"} \
        ${PLACED:+"$PLACED"}
    message="Die Wartungskonsole kann nicht starten: $1"
    printf '%s\n' "$message" >&2
    if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x "$PROGRAM" ]; then
        "$PROGRAM" --meldung "$message" >/dev/null 2>&1
    fi
    exit 1
}

# Succeeds when file $1 has key Global in section INI-DATEI.
names_ini_folder() {
    [ -n "$(LC_ALL=C sed -n "/$INI_FOLDER_HEADER/I,/$HEADER/{/$INI_FOLDER_KEY/I{p;q}}" "$1")" ]
}

# Succeeds when file $2 has a line that regular expression $1 matches.
has_line() {
    [ -n "$(LC_ALL=C sed -n "/$1/I{p;q}" "$2")" ]
}

# Writes file $1 with Global=. in section INI-DATEI (the program INI file beside Setting.Ini in
# the working folder) to standard output: the value replaced, the key added, or the section added.
with_working_folder() {
    if names_ini_folder "$1"; then
        LC_ALL=C sed "/$INI_FOLDER_HEADER/I,/$HEADER/s/${INI_FOLDER_KEY}[^\\r]*/\\1./I" "$1"
    elif has_line "$INI_FOLDER_HEADER" "$1"; then
        LC_ALL=C sed -e "/$INI_FOLDER_HEADER/I{a Global=." -e ':rest' -e 'n;b rest' -e '}' "$1"
    else
        cat -- "$1" && printf '\n[INI-DATEI]\nGlobal=.\n'
    fi
}

copy() {
    cat -- "$1"
}

readable() {
    if [ ! -f "$1" ] || [ ! -r "$1" ]; then
        fail "Die Datei $1 ist nicht lesbar."
    fi
}

# Writes the user's file $1, made by command $2 from file $3, into a temporary file beside it (mode
# 600, the user's alone); sets PREPARED to the temporary file's name.
prepare() {
    readable "$3"
    temporary=$(mktemp -- "$USER_FOLDER/.$1.XXXXXX" 2>&1) \
        || fail "In $USER_FOLDER kann keine Datei angelegt werden ($temporary)."
    PREPARED=$temporary
    error=$("$2" "$3" 2>&1 >"$PREPARED") \
        || fail "$USER_FOLDER/$1 kann nicht aus $3 geschrieben werden ($error)."
}

# Puts the prepared file $1 in place as the user's file $2.
place() {
    mv -f -- "$1" "$USER_FOLDER/$2" || fail "$USER_FOLDER/$2 kann nicht angelegt werden."
    PLACED="$USER_FOLDER/$2"
}

[ -x "$PROGRAM" ] || fail "Das Programm $PROGRAM fehlt."
if [ -z "${XDG_CONFIG_HOME:-}" ] && [ -z "${HOME:-}" ]; then
    fail "Weder HOME noch XDG_CONFIG_HOME ist gesetzt; der Einstellungsordner ist unbekannt."
fi
USER_FOLDER="${XDG_CONFIG_HOME:-$HOME/.config}/wartungskonsole"

# Setting.Ini holds the server administrator's password: the folder and its files are the user's
# alone (700 and 600).
umask 077
if [ ! -d "$USER_FOLDER" ]; then
    error=$(mkdir -p -- "$USER_FOLDER" 2>&1 && chmod 700 -- "$USER_FOLDER" 2>&1) \
        || fail "Der Einstellungsordner $USER_FOLDER kann nicht angelegt werden ($error)."
fi

if [ ! -e "$USER_FOLDER/$PROGRAM_INI" ]; then
    prepare "$PROGRAM_INI" copy "$PROGRAM_FOLDER/$PROGRAM_INI"
    PROGRAM_INI_PREPARED=$PREPARED
fi
# A settings file that does not name the folder of the program INI file (such as an empty one left
# by a failed start) is completed; one without any section is replaced by the defaults.
SETTINGS_SOURCE=
if [ ! -e "$USER_FOLDER/$SETTINGS" ]; then
    SETTINGS_SOURCE="$PROGRAM_FOLDER/$SETTINGS"
else
    readable "$USER_FOLDER/$SETTINGS"
    if ! names_ini_folder "$USER_FOLDER/$SETTINGS"; then
        SETTINGS_SOURCE="$USER_FOLDER/$SETTINGS"
        has_line "$HEADER" "$SETTINGS_SOURCE" || SETTINGS_SOURCE="$PROGRAM_FOLDER/$SETTINGS"
    fi
fi
SETTINGS_PREPARED=
if [ -n "$SETTINGS_SOURCE" ]; then
    prepare "$SETTINGS" with_working_folder "$SETTINGS_SOURCE"
    SETTINGS_PREPARED=$PREPARED
fi
[ -z "$PROGRAM_INI_PREPARED" ] || place "$PROGRAM_INI_PREPARED" "$PROGRAM_INI"
[ -z "$SETTINGS_PREPARED" ] || place "$SETTINGS_PREPARED" "$SETTINGS"
PLACED=

cd -- "$USER_FOLDER" || fail "Der Einstellungsordner $USER_FOLDER ist nicht zugänglich."
exec "$PROGRAM" "$@"
