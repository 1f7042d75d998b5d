#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, lists what landed, and
# checks that the programs, the desktop entry and the icon are where a Linux
# desktop finds them, that they work from there, and that nothing was
# written outside the prefix (nor, with DESTDIR, outside the staging root).
set -euo pipefail
cmake="$1"
build="$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

prefix="$work/prefix with space"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

echo "installed:"
(cd "$prefix" && find . -type f -o -type l | sort | sed 's|^\./|  |')

for program in velmora-orchestra velmora-render velmora-catalogue; do
    [[ -x "$prefix/bin/$program" && -f "$prefix/bin/$program" ]] || fail "$program is not an executable in $prefix/bin"
done
desktop="$prefix/share/applications/velmora-orchestra.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/velmora-orchestra.svg"
[[ -f "$desktop" ]] || fail "no desktop entry at $desktop"
[[ -f "$icon" ]] || fail "no icon at $icon"

# Every file the install wrote lies below the prefix.
manifest="$build/install_manifest.txt"
[[ -f "$manifest" ]] || fail "cmake --install wrote no manifest"
while IFS= read -r installed; do
    [[ "$installed" == "$prefix/"* ]] || fail "installed outside the prefix: $installed"
done < "$manifest"

# The desktop entry names what was installed: its program and its icon.
entry_value() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
[[ "$(sed -n 1p "$desktop")" == "[Desktop Entry]" ]] || fail "the desktop entry does not start with its group header"
[[ "$(entry_value Type)" == "Application" ]] || fail "the desktop entry is not an application"
[[ "$(entry_value Name)" == "Velmora Orchestra" ]] || fail "the desktop entry's name is '$(entry_value Name)'"
exec_program=$(entry_value Exec | cut -d' ' -f1)
[[ -x "$prefix/bin/$exec_program" ]] || fail "the desktop entry runs '$exec_program', which is not in $prefix/bin"
[[ "$(entry_value Icon)" == "$(basename "$icon" .svg)" ]] || fail "the desktop entry's icon '$(entry_value Icon)' is not the installed icon"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
fi

# The installed programs find everything they need where they are.
for program in velmora-orchestra velmora-render velmora-catalogue; do
    if ldd "$prefix/bin/$program" | grep -q "not found"; then
        ldd "$prefix/bin/$program"
        fail "$program misses a shared library"
    fi
done
"$prefix/bin/velmora-render" --help > /dev/null || fail "the installed velmora-render does not run"
"$prefix/bin/velmora-catalogue" --help > /dev/null || fail "the installed velmora-catalogue does not run"

# A staged install (as packagers do it) puts the same files below DESTDIR.
[[ -e /opt/velmora ]] && existed=1 || existed=0
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /opt/velmora > "$work/stage.log" || fail "cmake --install with DESTDIR failed"
for file in bin/velmora-orchestra bin/velmora-render bin/velmora-catalogue \
            share/applications/velmora-orchestra.desktop \
            share/icons/hicolor/scalable/apps/velmora-orchestra.svg; do
    [[ -f "$work/stage/opt/velmora/$file" ]] || fail "$file is missing below DESTDIR"
done
[[ $existed -eq 1 || ! -e /opt/velmora ]] || fail "the staged install wrote to /opt/velmora itself"
echo "ok"
