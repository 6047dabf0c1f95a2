# Shared by the benchmark scripts that time wartung against a plain shell doing the same work.

# The SYSDBA password of the local server, as Debian's package keeps it.
sysdba_password() {
    sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password
}

# compare_in_turns ROUNDS TARGET "name of the base" base_command "name of the measured" command
#                  [settle_command]
# The machine is shared and its speed drifts: the two take turns, ROUNDS times, and the best of
# each counts. Prints every turn and the ratio measured / base; fails when it exceeds TARGET.
# settle_command, when given, runs untimed before every timed turn, so that no turn pays for what
# the one before left behind.
compare_in_turns() {
    local rounds="$1" target="$2" base_name="$3" base="$4" measured_name="$5" measured="$6"
    local settle="${7:-true}"
    local TIMEFORMAT=%3R round base_wall measured_wall best_base="" best_measured="" ratio
    echo "Rechner: $(nproc) Kerne, Last $(cut -d' ' -f1-3 /proc/loadavg), $rounds Durchgänge"
    for round in $(seq "$rounds"); do
        "$settle"
        base_wall=$({ time "$base" >/dev/null 2>&1; } 2>&1)
        "$settle"
        measured_wall=$({ time "$measured" >/dev/null 2>&1; } 2>&1)
        echo "Durchgang $round: $base_name ${base_wall} s, $measured_name ${measured_wall} s"
        best_base=$(echo "$base_wall $best_base" | awk '{ print ($2 == "" || $1 < $2) ? $1 : $2 }')
        best_measured=$(echo "$measured_wall $best_measured" \
                        | awk '{ print ($2 == "" || $1 < $2) ? $1 : $2 }')
    done
    ratio=$(awk -v m="$best_measured" -v b="$best_base" 'BEGIN { printf "%.3f", m / b }')
    echo "Bestwerte: $base_name ${best_base} s, $measured_name ${best_measured} s," \
         "Verhältnis ${ratio} (Ziel <= $target)"
    awk -v ratio="$ratio" -v target="$target" 'BEGIN { exit !(ratio <= target) }'
}

# build_wartung BUILD_FOLDER: builds the command-line tool there (configured once) and sets WARTUNG.
build_wartung() {
    export CCACHE_BASEDIR="$ROOT"
    if [ ! -f "$1/build.ninja" ]; then
        cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$1" -j2 --target wartung >/dev/null
    WARTUNG="$1/bin/wartung"
}

# write_settings FOLDER FLAG [ENTRY...]: a settings folder for wartung with the local server's
# administrator, the tools of Debian's package, the isVersion7 flag and further [interbase] entries.
write_settings() {
    local folder="$1" flag="$2"
    shift 2
    {
        printf '[INI-DATEI]\nGlobal=.\n\n[interbase]\nPath=/usr/bin/\nOutputText=%s/Output.Txt\n' \
               "$folder"
        printf '%s\n' "$@"
        printf 'isVersion7=%s\nAdminUser=SYSDBA\nAdminPassword=%s\n' "$flag" "$(sysdba_password)"
    } >"$folder/Setting.Ini"
    chmod 600 "$folder/Setting.Ini"
    printf '[System]\nDatumsformatDeutschErzwingen=False\n' >"$folder/wartungskonsole.ini"
}
