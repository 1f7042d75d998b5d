#!/usr/bin/env bash
# Starts the built instrument from the project's folder, so that a first run
# is playable at once: with no saved state and no downloaded bank, the
# instrument looks for a SoundFont in its working folder's "Assets", where
# this script links Debian's General MIDI bank (timgm6mb-soundfont) unless
# the folder already holds a SoundFont of its own. A bank opened or
# downloaded later is kept in the saved state and wins over this one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
app="${VELMORA_APP:-$build/VelmoraOrchestra_artefacts/Release/Standalone/velmora-orchestra}"
starter_bank=/usr/share/sounds/sf2/TimGM6mb.sf2

assets="$root/Assets"
if [[ -f "$starter_bank" ]] && ! compgen -G "$assets/*.[sS][fF]2" > /dev/null; then
    mkdir -p "$assets" && ln -sfn "$starter_bank" "$assets/$(basename "$starter_bank")" \
        || echo "Could not link $starter_bank into $assets; the instrument starts without a bank." >&2
fi

if [[ ! -x "$app" ]]; then
    echo "No instrument at $app: build it first (scripts/build.sh)." >&2
    exit 1
fi

cd "$root"
exec "$app" "$@"
