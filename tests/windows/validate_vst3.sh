#!/usr/bin/env bash
# velmora-validate.exe loads the Windows VST3 bundle under Wine, the way a
# Windows host does, and plays it: a copy of the small General MIDI
# SoundFont in the user's local application data is the bank, so notes must
# sound.
#   validate_vst3.sh WINE_RUN STATE VALIDATOR.exe BUNDLE WORK
set -euo pipefail
wine_run="$1"
state="$2"
validator="$3"
bundle="$4"
work="$5"

bank=/usr/share/sounds/sf2/TimGM6mb.sf2
options=()
rm -rf "$work"
mkdir -p "$work"
if [[ -f "$bank" ]]; then
    # Where the default-bank search finds it: the user's local application
    # data folder (Velmora), as on Linux; the prefix is booted first.
    "$wine_run" "$state" cmd.exe /c exit 0 < /dev/null > /dev/null 2>&1 || true
    user_folder=$(find "$state/wine/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
    mkdir -p "$user_folder/AppData/Local/Velmora"
    cp "$bank" "$user_folder/AppData/Local/Velmora/"
    options+=(--expect-sound)
fi

# Wine's Z: drive is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

cd "$work"
"$wine_run" "$state" "$validator" "${options[@]}" "$(windows_path "$bundle")" < /dev/null
