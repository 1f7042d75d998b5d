#!/usr/bin/env bash
# Cross-builds the Windows programs (64-bit, MinGW-w64) into build-windows/
# at the project root: the standalone "Velmora Orchestra.exe", the VST3
# bundle, velmora-render.exe, velmora-catalogue.exe and the test programs,
# which CTest runs under Wine (scripts/test-windows.sh). The codec and image
# libraries are built first, once, into build-windows/deps.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_WINDOWS_BUILD_DIR:-$root/build-windows}"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
deps="$build/deps"
export CCACHE_BASEDIR="$root"



# The test programs that run under Wine: the readers, the language, the
# loading and the download (through WinINet, against the tests' loopback
# server), and the Windows build's own tests (windows/: velmora-render.exe
# against the Linux build, the installer, the VST3 in the validator). Left
# out: the folders that start the Linux programs through shell scripts (app,
# firstrun, packaging, plugins); the render tool's and the installation's
# own, whose fixtures are POSIX ones (FluidSynth beside us, a child process
# killed mid-step, permissions that make a rename fail: the Windows build's
# renders and installation are checked by windows/ instead); and, to keep the
# cross build short, the engine's own (voice, render, model, processor,
# state, editor, catalogue, midifile): VELMORA_WINDOWS_TEST_FOLDERS names
# others. The validator (velmora-validate.exe, with its own copy of JUCE's
# modules) is built for the VST3 check unless VELMORA_WINDOWS_VALIDATOR=OFF.
test_folders="${VELMORA_WINDOWS_TEST_FOLDERS:-windows;sfz;soundfont;language;loading;downloadworker}"
validator="${VELMORA_WINDOWS_VALIDATOR:-ON}"

"$root/scripts/install-dependencies.sh" packages-windows.txt
nice "$root/scripts/build-windows-deps.sh" "$deps" "$toolchain"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVELMORA_WINDOWS_DEPS="$deps/prefix" \
        -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh;$build/wine-state" \
        -DVELMORA_TEST_FOLDERS="$test_folders" \
        "$@" > /dev/null
fi
# The test folders can change between runs without a fresh configure.
# The Linux build (scripts/build.sh) is the one the Windows output is
# compared with.
cmake "$build" -DVELMORA_TEST_FOLDERS="$test_folders" \
    -DVELMORA_BUILD_VALIDATOR="$validator" \
    -DVELMORA_LINUX_BUILD_DIR="${VELMORA_BUILD_DIR:-$root/build}" > /dev/null
# What ships and what the Windows tests run; the headers' own compile checks
# and the rest of "all" are the Linux build's business.
targets=(VelmoraOrchestra_Standalone VelmoraOrchestra_VST3 velmora-render velmora-catalogue)
if [[ "$validator" == ON ]]; then
    targets+=(velmora-validate)
fi
for folder in ${test_folders//;/ }; do
    if compgen -G "$root/tests/$folder/*.cpp" > /dev/null; then
        targets+=("${folder}_tests")
    fi
done
nice -n "${VELMORA_NICE:-10}" cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

version=$(sed -nE 's/^project\(VelmoraOrchestra VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
"$root/scripts/package-windows.sh" "$build" "$version"
