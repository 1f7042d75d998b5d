#!/usr/bin/env bash
# Renders a real song on a real SoundFont with velmora-render.exe under Wine
# and with the Linux velmora-render, and compares the two 32-bit float WAV
# files: the loudest difference must stay at or below -120 dBFS. The
# Windows program then renders the same bank copied into a folder whose
# names carry accents ("José/Orquesta de Cámara") and must give the same
# file as from the plain folder.
#   render_parity.sh WINE_RUN STATE RENDER.exe LINUX_RENDER WORK
set -euo pipefail
wine_run="$1"
state="$2"
windows_render="$3"
linux_render="$4"
work="$5"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bank=/usr/share/sounds/sf2/TimGM6mb.sf2
song=/usr/share/planetblupi/music/music003.mid
for needed in "$bank" "$song" "$linux_render"; do
    if [[ ! -e "$needed" ]]; then
        echo "SKIP: $needed is missing"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/plain" "$work/José/Orquesta de Cámara"
cp "$bank" "$work/plain/bank.sf2"
cp "$bank" "$work/José/Orquesta de Cámara/Banco de Cámara.sf2"
cp "$song" "$work/plain/song.mid"

"$linux_render" "$work/plain/bank.sf2" "$work/plain/song.mid" "$work/linux.wav" --bits 32f > /dev/null

# Relative paths: a Unix absolute path reaches a Windows program only
# through Wine's Z: drive.
cd "$work"
"$wine_run" "$state" "$windows_render" plain/bank.sf2 plain/song.mid windows.wav --bits 32f > /dev/null
"$wine_run" "$state" "$windows_render" "José/Orquesta de Cámara/Banco de Cámara.sf2" plain/song.mid \
    "José/Canción.wav" --bits 32f > /dev/null

# Byte-identical files need no sample-by-sample comparison.
if cmp -s linux.wav windows.wav; then
    echo "the Windows render is byte-identical to the Linux one"
else
    python3 "$here/wav_difference.py" linux.wav windows.wav -120
fi
cmp windows.wav "José/Canción.wav"
echo "the bank in 'José/Orquesta de Cámara' renders the same file"
