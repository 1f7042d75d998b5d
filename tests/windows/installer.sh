#!/usr/bin/env bash
# The Windows installer under Wine, silently: an older version installed
# into a folder of the user's choice, the user's banks and settings written,
# the current version installed over it (it must land in the same folder),
# the installed program started until its window shows (a screenshot is
# kept in WORK), then the uninstaller: every installed file is gone, the
# user's banks and settings are still there.
#   installer.sh WINE_RUN STATE NSI_SCRIPT STAGE_FOLDER SETUP.exe WORK
set -euo pipefail
wine_run="$1"
state="$2"
nsi="$3"
stage="$4"
setup="$5"
work="$6"

fail() { echo "FAIL: $*" >&2; exit 1; }
wine() { "$wine_run" "$state" "$@" < /dev/null; }

for needed in "$setup" "$stage"; do
    [[ -e "$needed" ]] || { echo "SKIP: $needed is missing (run scripts/build-windows.sh)"; exit 77; }
done
command -v xdotool > /dev/null || { echo "SKIP: xdotool is missing"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
drive_c="$state/wine/drive_c"

# Boot the prefix (wine-run.sh does it once) and find the user's folders.
wine cmd.exe /c exit 0 > /dev/null 2>&1 || true
user_folder=$(find "$drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
banks="$user_folder/AppData/Local/Velmora/Bancos/Mi Banco"
settings="$user_folder/AppData/Roaming/Velmora/idioma.txt"

program_files="$drive_c/Program Files/Velmora Orchestra"
custom="$drive_c/VelmoraAntigua"
vst3="$drive_c/Program Files/Common Files/VST3/Velmora Orchestra.vst3"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora Orchestra"

# The older version: the same files under an earlier version number.
older="$work/older-setup.exe"
makensis -V1 -NOCD -DVERSION=0.9.0 -DSTAGE="$stage" -DOUTFILE="$older" "$nsi" > /dev/null
(cd "$work" && wine older-setup.exe /S '/D=C:\VelmoraAntigua') > /dev/null 2>&1
[[ -f "$custom/Velmora Orchestra.exe" ]] || fail "the older version did not install into C:\\VelmoraAntigua"

mkdir -p "$banks" "$(dirname "$settings")"
echo "<region> sample=a.wav" > "$banks/Cuerdas.sfz"
echo "es" > "$settings"

cp "$setup" "$work/setup.exe"
(cd "$work" && wine setup.exe /S) > /dev/null 2>&1
for file in "Velmora Orchestra.exe" velmora-render.exe velmora-catalogue.exe README.txt Uninstall.exe; do
    [[ -f "$custom/$file" ]] || fail "$file is not in the upgraded installation"
done
[[ ! -e "$program_files" ]] || fail "the upgrade installed a second copy into Program Files"
[[ -f "$vst3/Contents/x86_64-win/Velmora Orchestra.vst3" ]] || fail "the VST3 bundle is not in Common Files\\VST3"
[[ -f "$start_menu/Velmora Orchestra.lnk" ]] || fail "no Start-menu entry"
cmp -s "$stage/Velmora Orchestra.exe" "$custom/Velmora Orchestra.exe" || fail "the upgrade left the older program"
echo "upgraded in place in C:\\VelmoraAntigua"

# The installed program, until its window shows.
(cd "$custom" && exec "$wine_run" "$state" "Velmora Orchestra.exe" < /dev/null > "$work/app.log" 2>&1) &
app=$!
DISPLAY="$(cat "$state/display")"
export DISPLAY
window=""
for _ in $(seq 120); do
    window=$(xdotool search --name "^Velmora Orchestra$" 2> /dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$app" 2> /dev/null || break
    sleep 0.5
done
if [[ -n "$window" ]]; then
    sleep 2
    import -window root "$work/standalone.png" 2> /dev/null || xwd -root -silent > "$work/standalone.xwd"
    echo "the window showed; screenshot in $work"
fi
kill "$app" 2> /dev/null || true
wine taskkill /F /IM "Velmora Orchestra.exe" > /dev/null 2>&1 || true
wait "$app" 2> /dev/null || true
[[ -n "$window" ]] || { cat "$work/app.log" >&2; fail "the installed program's window never showed"; }

# The uninstaller copies itself away and returns at once: wait for it.
wine "C:\\VelmoraAntigua\\Uninstall.exe" /S > /dev/null 2>&1
for _ in $(seq 60); do
    [[ -e "$custom" || -e "$vst3" ]] || break
    sleep 0.5
done
[[ ! -e "$custom" ]] || fail "left behind: $(find "$custom")"
[[ ! -e "$vst3" ]] || fail "the VST3 bundle is still installed"
[[ ! -e "$start_menu" ]] || fail "the Start-menu entry is still there"
[[ "$(cat "$banks/Cuerdas.sfz")" == "<region> sample=a.wav" ]] || fail "the user's bank is gone"
[[ "$(cat "$settings")" == "es" ]] || fail "the user's settings are gone"
echo "uninstalled; the user's banks and settings are kept"
