#!/usr/bin/env bash
# Renders the same MIDI file with the same SoundFont through velmora-render
# and through FluidSynth (reverb and chorus off on both sides, 64 voices,
# 44.1 kHz) and prints each one's real-time factor and peak memory.
#
#   bench/compare_peers.sh [path/to/velmora-render] [file.mid]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${1:-$root/build/tools/velmora-render}"
midi="${2:-/usr/share/planetblupi/music/music009.mid}"
banks=(/usr/share/sounds/sf2/TimGM6mb.sf2 /usr/share/sounds/sf2/FluidR3_GM.sf2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "seconds-of-audio wall-seconds peak-kB" for one command writing $out.
measure() {
    local out="$1"; shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null 2>&1
    local audio
    audio=$(python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(w.getnframes()/w.getframerate())" "$out")
    echo "$audio $(cat "$work/time.txt")"
}

printf "MIDI file: %s\n\n" "$midi"
printf "| bank | player | audio s | wall s | real-time factor | peak MB |\n|---|---|---|---|---|---|\n"
for bank in "${banks[@]}"; do
    [[ -f "$bank" ]] || continue
    name=$(basename "$bank")
    read -r va vw vm < <(measure "$work/v.wav" "$render" "$bank" "$midi" "$work/v.wav" --rate 44100 --reverb-mix 0)
    read -r fa fw fm < <(measure "$work/f.wav" fluidsynth -ni -q -F "$work/f.wav" -T wav -r 44100 \
        -o synth.reverb.active=0 -o synth.chorus.active=0 -o synth.polyphony=64 "$bank" "$midi")
    python3 - "$name" "$va" "$vw" "$vm" "$fa" "$fw" "$fm" <<'PY'
import sys
name, va, vw, vm, fa, fw, fm = sys.argv[1], *map(float, sys.argv[2:])
vr = va / max(vw, 0.01)
fr = fa / max(fw, 0.01)
print(f"| {name} | velmora-render | {va:.1f} | {vw:.2f} | {vr:.0f}x | {vm/1024:.1f} |")
print(f"| {name} | fluidsynth | {fa:.1f} | {fw:.2f} | {fr:.0f}x | {fm/1024:.1f} |")
print(f"| {name} | ratio velmora/fluidsynth | | | {vr/fr:.2f} | {vm/fm:.2f} |")
PY
done
