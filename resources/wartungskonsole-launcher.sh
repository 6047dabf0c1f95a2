#!/bin/sh
# Starts the Wartungskonsole with the user's own settings files. On the first start the defaults are
# copied into the user's folder, so every user keeps toolbar, folders and database names of their own.
set -e
PROGRAM_FOLDER="@PROGRAM_FOLDER@"
USER_FOLDER="${XDG_CONFIG_HOME:-$HOME/.config}/wartungskonsole"
if [ ! -e "$USER_FOLDER/Setting.Ini" ]; then
    (
        # Setting.Ini holds the server administrator's password: the folder and its files are the
        # user's alone (700 and 600).
        umask 077
        mkdir -p "$USER_FOLDER"
        chmod 700 "$USER_FOLDER"
        # Global=. keeps the program INI file beside Setting.Ini in the user's folder.
        DEFAULTS="$PROGRAM_FOLDER/Setting.Ini"
        if grep -q '^Global=' "$DEFAULTS"; then
            sed 's/^Global=[^[:cntrl:]]*/Global=./' "$DEFAULTS" > "$USER_FOLDER/Setting.Ini"
        elif grep -q '^\[INI-DATEI\]' "$DEFAULTS"; then
            sed '/^\[INI-DATEI\]/a Global=.' "$DEFAULTS" > "$USER_FOLDER/Setting.Ini"
        else
            { cat "$DEFAULTS"; printf '\n[INI-DATEI]\nGlobal=.\n'; } > "$USER_FOLDER/Setting.Ini"
        fi
        cp -n "$PROGRAM_FOLDER/@PROGRAM@.ini" "$USER_FOLDER/@PROGRAM@.ini"
    )
fi
cd "$USER_FOLDER"
exec "$PROGRAM_FOLDER/@PROGRAM@" "$@"
