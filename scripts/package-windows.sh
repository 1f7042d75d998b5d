#!/usr/bin/env bash
# Packs the Windows build (scripts/build-windows.sh) into an installer made
# by makensis from packaging/windows/velmora.nsi and a ZIP of the same
# files, both in BUILD/package:
#   package-windows.sh BUILD VERSION
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
version="$2"
out="$build/package"
stage="$out/Velmora Orchestra"
artefacts="$build/VelmoraOrchestra_artefacts/Release"

rm -rf "$stage"
mkdir -p "$stage"
cp "$artefacts/Standalone/Velmora Orchestra.exe" "$stage/"
cp "$build/tools/velmora-render.exe" "$build/tools/velmora-catalogue.exe" "$stage/"
cp -r "$artefacts/VST3/Velmora Orchestra.vst3" "$stage/"
# Windows text: CR LF line ends.
sed 's/$/\r/' "$root/packaging/windows/README.txt" > "$stage/README.txt"

setup="$out/Velmora-Orchestra-$version-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    "$root/packaging/windows/velmora.nsi" > "$out/makensis.log"

zip_file="$out/Velmora-Orchestra-$version-windows-x64.zip"
rm -f "$zip_file"
(cd "$out" && zip -q -r -X "$zip_file" "Velmora Orchestra")
echo "Windows packages: $setup, $zip_file"
