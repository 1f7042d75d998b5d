# Helpers for the application tests in this folder; sourced, not run.

# Runs the calling script again inside a fresh Xvfb unless it already is.
# Call as: run_in_xvfb "$0" "$@"
run_in_xvfb() {
    if [[ -z "${INSIDE_XVFB:-}" ]]; then
        export INSIDE_XVFB=1
        exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
    fi
}

# Points HOME and the XDG folders at an empty temporary folder, removed on
# exit after the script's own `on_exit`, if it defines one.
use_empty_home() {
    home=$(mktemp -d)
    trap 'declare -F on_exit > /dev/null && on_exit; rm -rf "$home"' EXIT
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
}

fail() {
    echo "FAILED: $*"
    [[ -f "$home/app.log" ]] && cat "$home/app.log"
    exit 1
}

# Runs the given command, which starts the application (its output goes to
# $home/app.log), and waits for the window; sets pid and window.
start_app() {
    "$@" > "$home/app.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 120); do
        window=$(xdotool search --name '^Velmora Orchestra$' 2>/dev/null | head -n 1 || true)
        [[ -n "$window" ]] && break
        kill -0 "$pid" 2>/dev/null || fail "the application ended before showing its window"
        sleep 0.5
    done
    [[ -n "$window" ]] || { kill -9 "$pid" || true; fail "no window named 'Velmora Orchestra' appeared"; }
    echo "window $window appeared"
}
