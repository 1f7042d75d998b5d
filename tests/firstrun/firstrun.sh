#!/usr/bin/env bash
# Starts the standalone instrument in Xvfb the way the README's run command
# does (scripts/start.sh, from the project's folder) with an empty home, and
# checks which bank it has open by closing its window through its close
# button, which makes the wrapper save the plug-in state, bank path and all:
#   1. a first run opens the starter bank linked into the project's Assets;
#   2. a bank the user opened in an earlier run comes back instead;
#   3. a downloaded (installed) bank is preferred to the starter bank.
set -euo pipefail
root="$1"
app="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
starter_bank=/usr/share/sounds/sf2/TimGM6mb.sf2

if [[ ! -f "$starter_bank" ]]; then
    echo "skipping: $starter_bank is not installed (timgm6mb-soundfont)"
    exit 77
fi

source "$here/../app/app_window.sh"
run_in_xvfb "$0" "$@"
use_empty_home
unset VELMORA_SIN_DESCARGADOS NORVANE_CATALOGO
settings="$home/.config/Velmora Orchestra.settings"

# Starts the instrument, waits for its window, clicks the close button at
# the right end of the window's own 26-pixel title bar and waits for the end.
run_and_close() {
    start_app env VELMORA_APP="$app" "$root/scripts/start.sh"
    sleep 1

    local width
    width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
    xdotool mousemove --window "$window" $((width - 16)) 14 click 1

    for _ in $(seq 1 60); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" || true
        fail "the window's close button did not end the application within 30 s"
    fi
    wait "$pid" || fail "the application exited with status $?"
}

saved_bank() {
    [[ -f "$settings" ]] || fail "no settings file was written"
    python3 "$here/saved_state.py" read "$settings"
}

expect_bank() {
    local found
    found=$(saved_bank)
    [[ "$found" == "$1" ]] || fail "$2: the saved bank is '$found', expected '$1'"
    echo "ok: $2 ($found)"
}

# 1. First run.
run_and_close
[[ -e "$root/Assets/$(basename "$starter_bank")" ]] || fail "the start script linked no starter bank into $root/Assets"
expect_bank "$(compgen -G "$root/Assets/*.[sS][fF]2" | head -n 1)" "a first run opens the bank in the project's Assets"

# 2. The bank chosen in an earlier run is restored from the saved state.
chosen="$home/Mis bancos/Elegido.sf2"
mkdir -p "$(dirname "$chosen")"
cp "$starter_bank" "$chosen"
python3 "$here/saved_state.py" write "$settings" "$chosen"
run_and_close
expect_bank "$chosen" "a bank opened earlier wins over the starter bank"

# 3. Without a saved state, a downloaded bank comes before the starter bank.
rm -f "$settings"
installed="$XDG_DATA_HOME/Velmora/Bancos/Norvane Orquesta"
mkdir -p "$installed"
printf '<region> sample=a.wav\n' > "$installed/orquesta.sfz"
printf '{}\n' > "$installed/.instalado"
run_and_close
expect_bank "$installed" "a downloaded bank wins over the starter bank"
