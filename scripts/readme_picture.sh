#!/usr/bin/env bash
# Makes the README's picture of the window (docs/window.png): the standalone
# instrument in a fresh Xvfb with an empty home, a small generated SFZ bank
# installed where a download puts it, an instrument chosen through the bank's
# mapa.json and three keys held down on the computer keyboard.
# Usage: scripts/readme_picture.sh [path to the standalone program]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$root/build/VelmoraOrchestra_artefacts/Release/Standalone/velmora-orchestra}"
[[ -x $app ]] || { echo "no standalone program at $app (build it first)"; exit 1; }

source "$root/tests/app/app_window.sh"
run_in_xvfb "$0" "$@"
use_empty_home

on_exit() {
    [[ -n "${pid:-}" ]] && kill "$pid" 2> /dev/null || true
}

# The bank: one second of a soft string-like tone, shared by a few
# instruments, in the folder a finished download installs.
bank="$XDG_DATA_HOME/Velmora/Bancos/Norvane Orquesta"
mkdir -p "$bank/Samples"
python3 - "$bank/Samples/tono.wav" << 'PY'
import math, struct, sys, wave
rate = 44100
frames = bytearray()
for i in range(rate):
    t = i / rate
    x = sum(math.sin(2 * math.pi * 220.0 * k * t) / k for k in (1, 2, 3, 4)) * 0.25
    frames += struct.pack('<h', int(max(-1.0, min(1.0, x)) * 32767))
with wave.open(sys.argv[1], 'wb') as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(bytes(frames))
PY
for name in "Cuerdas" "Violines" "Violonchelos" "Contrabajos" "Trompas"; do
    printf '<region> sample=Samples/tono.wav pitch_keycenter=57 loop_mode=loop_continuous loop_start=4410 loop_end=44000\n' > "$bank/$name.sfz"
done
printf '{ "porDefecto": "Violines" }\n' > "$bank/mapa.json"
printf '{}\n' > "$bank/.instalado"
mkdir -p "$XDG_CONFIG_HOME/Velmora"
printf 'en\n' > "$XDG_CONFIG_HOME/Velmora/idioma.txt"

start_app "$app"
sleep 3
# A click on the status line gives the window the keyboard focus without
# touching a control.
xdotool mousemove --window "$window" 300 92 click 1
sleep 0.5
# A, D and G on the computer keyboard: C, E and G around middle C.
for key in a d g; do
    xdotool keydown "$key"
done
sleep 1
import -window "$window" "$root/docs/window.png"
for key in a d g; do
    xdotool keyup "$key"
done
echo "wrote $root/docs/window.png"
