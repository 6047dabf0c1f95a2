# Shared by scripts/run and scripts/test: packages, build, local Firebird server.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${WK_BUILD_DIR:-$ROOT/build}"
SANITIZER_BUILD_DIR="${WK_ASAN_BUILD_DIR:-$BUILD_DIR-asan}"

REQUIRED_PACKAGES=(
    cmake ninja-build g++ ccache pkg-config
    qt6-base-dev qt6-svg-dev qt6-charts-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
    firebird-dev libfbclient2 firebird3.0-utils firebird3.0-server
    libxxhash-dev
    xvfb xauth time desktop-file-utils appstream dpkg-dev systemd man-db
    prometheus prometheus-node-exporter curl
    clang-14 libclang-rt-14-dev
)

missing_packages() {
    local package
    for package in "${REQUIRED_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            echo "$package"
        fi
    done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Es fehlen Pakete. Bitte als root installieren:" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installiere fehlende Pakete: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -q "${missing[@]}"; then
        apt-get update -q
        apt-get install -y -q "${missing[@]}"
    fi
}

build_project() {
    export CCACHE_BASEDIR="$ROOT"
    export CCACHE_NOHASHDIR=1
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$BUILD_DIR"
}

firebird_server_running() {
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

# The process that listens on TCP port 3050 (IPv4 or IPv6): the socket's inode from the kernel's
# socket tables, then the process that holds it. Empty when none is found (or its descriptors may
# not be read: not root).
firebird_server_pid() {
    local inode link
    for inode in $(awk '$4 == "0A" && $2 ~ /:0BEA$/ { print $10 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null); do
        link="$(find /proc/[0-9]*/fd -maxdepth 1 -lname "socket:\[$inode\]" 2>/dev/null | head -n 1 || true)"
        if [ -n "$link" ]; then
            link="${link#/proc/}"
            echo "${link%%/*}"
            return 0
        fi
    done
}

# True when standard input, output and error of the process all lead to /dev/null.
streams_on_dev_null() {
    local fd
    for fd in 0 1 2; do
        [ "$(readlink "/proc/$1/fd/$fd" 2>/dev/null)" = /dev/null ] || return 1
    done
}

# Ends a process with SIGTERM and waits up to ten seconds for it to go, then kills it.
end_process() {
    local attempt
    kill -TERM "$1" 2>/dev/null || return 0
    for attempt in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -KILL "$1" 2>/dev/null || true
}

# Stops the server that listens on 3050: its guardian first (it would start the server again),
# then the server; returns when nobody answers on 3050 any more.
stop_firebird_server() {
    local server="$1" guardian attempt
    guardian="$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$server/status" 2>/dev/null || true)"
    if [ -n "$guardian" ] && [ "$(cat "/proc/$guardian/comm" 2>/dev/null)" = fbguard ]; then
        end_process "$guardian"
    fi
    end_process "$server"
    for attempt in $(seq 1 50); do
        if ! firebird_server_running; then
            return 0
        fi
        sleep 0.2
    done
    echo "Der lokale Firebird-Server auf Port 3050 ließ sich nicht beenden." >&2
    return 1
}

# The local SuperServer on 127.0.0.1:3050, as user firebird in a session of its own (so that it
# outlives this script and its terminal), with standard input, output and error on /dev/null: the
# server itself with -d, which keeps the descriptors it is given, and without the guardian. Started
# the Debian way ("fbguard -daemon"; Firebird 3.0's guardian closes every descriptor even without
# -daemon, and the server closes input and output without -d), the server gives those descriptors
# to the first files it opens, and what it writes to standard output lands in them. A server that
# already answers with other descriptors is started anew.
start_firebird_server() {
    local server
    if firebird_server_running; then
        server="$(firebird_server_pid)"
        if [ -z "$server" ] || streams_on_dev_null "$server"; then
            return 0
        fi
        echo "Der lokale Firebird-Server (Prozess $server) läuft ohne /dev/null als Standardein- und -ausgabe; er wird beendet und neu gestartet."
        stop_firebird_server "$server" || return 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Der lokale Firebird-Server läuft nicht; zum Starten werden root-Rechte gebraucht." >&2
        return 1
    fi
    mkdir -p /run/firebird3.0
    chown firebird:firebird /run/firebird3.0
    # The server keeps every descriptor it is given: all but the three streams are closed first,
    # so that it holds no pipe of whoever ran this script.
    su -s /bin/bash firebird -c 'for fd in /proc/$$/fd/*; do fd=${fd##*/}; if [ "$fd" -gt 2 ]; then exec {fd}>&-; fi; done
        exec setsid -f /usr/sbin/firebird -d </dev/null >/dev/null 2>&1'
    local attempt
    for attempt in $(seq 1 50); do
        if firebird_server_running; then
            return 0
        fi
        sleep 0.2
    done
    echo "Der lokale Firebird-Server konnte nicht gestartet werden." >&2
    return 1
}

# The suites that run a second time under AddressSanitizer and UndefinedBehaviorSanitizer: every
# core suite (label unit) and the command-line tool's suites. Any finding ends the process with a
# failure, leaks included. intercept_tls_get_addr=0 works around a fault of GCC 12's sanitizer
# runtime: it takes some dynamic TLS blocks of a loaded library (the Firebird client's, in the
# command-line tool) for blocks with the header of an old glibc, reads a bogus range and crashes
# while it looks for leaks ("Tracer caught signal 11"). No fault goes unreported for it.
# ICU, which the embedded engine loads for an in-process service run, keeps caches it never frees;
# lsan.supp names its libraries and nothing of ours.
SANITIZER_OPTIONS=(
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=$ROOT/scripts/lib/lsan.supp"
)

sanitizer_suites() {
    {
        ctest --test-dir "$SANITIZER_BUILD_DIR" -N -L unit
        ctest --test-dir "$SANITIZER_BUILD_DIR" -N -R '^test_cli'
    } | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u
}

# Only the sanitizer suites and what they need are built; no Qt, no benchmarks.
build_sanitizer_suites() {
    export CCACHE_BASEDIR="$ROOT"
    export CCACHE_NOHASHDIR=1
    # Configured every time, so that the list of suites below is that of the sources as they are.
    (cd "$ROOT" && cmake --preset asan -B "$SANITIZER_BUILD_DIR" >/dev/null)
    local suites
    mapfile -t suites < <(sanitizer_suites)
    cmake --build "$SANITIZER_BUILD_DIR" --target "${suites[@]}"
}

run_sanitizer_suites() {
    local suites
    mapfile -t suites < <(sanitizer_suites)
    local pattern
    pattern="^($(IFS='|'; echo "${suites[*]}"))\$"
    env "${SANITIZER_OPTIONS[@]}" \
        ctest --test-dir "$SANITIZER_BUILD_DIR" --output-on-failure --timeout 1200 -R "$pattern"
}
