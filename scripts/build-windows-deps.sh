#!/usr/bin/env bash
# Builds the codec and image libraries the Windows build links (libogg,
# libvorbis, FLAC, libpng, libjpeg-turbo) as static MinGW libraries, from the
# Debian source packages of exactly the versions installed for the Linux
# build, into DEPS/prefix. Debian ships them built for Linux only. Each
# library is built once; a later run finds its stamp and skips it.
#   build-windows-deps.sh DEPS TOOLCHAIN_FILE
set -euo pipefail
deps="$1"
toolchain="$2"
prefix="$deps/prefix"
mkdir -p "$deps/src" "$deps/apt/lists/partial" "$prefix"

# The source package and the installed Linux package whose version it pins.
libraries=(
    "libogg libogg-dev"
    "libvorbis libvorbis-dev"
    "flac libflac-dev"
    "libpng1.6 libpng-dev"
    "libjpeg-turbo libjpeg62-turbo-dev"
)

all_built=1
for row in "${libraries[@]}"; do
    read -r source _ <<< "$row"
    [[ -f "$prefix/.built-$source" ]] || all_built=0
done
[[ $all_built -eq 1 ]] && exit 0

# A deb-src entry of its own, beside (not in) the machine's sources, on the
# mirror and release the machine's packages come from.
mirror=$( { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } \
    | sed -nE 's/^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)(https?:[^[:space:]]+).*/\3/p' \
    | grep -v security | head -n 1 || true)
mirror="${mirror:-http://deb.debian.org/debian}"
# Security updates (libpng's among them) come from their own archive.
security="${mirror%/debian}/debian-security"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
printf 'deb-src %s %s main\ndeb-src %s %s-updates main\ndeb-src %s %s-security main\n' \
    "$mirror" "$codename" "$mirror" "$codename" "$security" "$codename" \
    > "$deps/apt/sources.list"
apt_options=(
    -o "Dir::Etc::sourcelist=$deps/apt/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::lists=$deps/apt/lists"
    -o "APT::Get::List-Cleanup=0"
)
if [[ ! -f "$deps/apt/lists/.updated" || "$deps/apt/sources.list" -nt "$deps/apt/lists/.updated" ]]; then
    apt-get "${apt_options[@]}" update -qq
    touch "$deps/apt/lists/.updated"
fi

cmake_common=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DVELMORA_WINDOWS_DEPS="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_TESTING=OFF
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW
)
if command -v ccache > /dev/null; then
    cmake_common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

options_for() {
    case "$1" in
        flac) echo "-DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF" ;;
        libpng1.6) echo "-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF" ;;
        libjpeg-turbo) echo "-DCMAKE_INSTALL_LIBDIR=$prefix/lib -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF" ;;
        *) echo "" ;;
    esac
}

for row in "${libraries[@]}"; do
    read -r source binary <<< "$row"
    [[ -f "$prefix/.built-$source" ]] && continue
    version=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
    work="$deps/src/$source"
    rm -rf "$work"
    mkdir -p "$work"
    (
        cd "$work"
        # The mirror keeps only the newest security update of a release:
        # when the installed revision is gone, the release's own revision of
        # the same upstream version is the nearest source there is.
        if [[ -z "$version" ]] || ! apt-get "${apt_options[@]}" source --download-only -qq \
                "$source=$version" 2> /dev/null; then
            echo "note: $source ${version:-(not installed)} is not on the mirror; using the one of $codename" >&2
            rm -f ./*
            apt-get "${apt_options[@]}" source --download-only -qq "$source/$codename" 2> >(grep -v unsandboxed >&2)
        fi
        dpkg-source --no-check -x ./*.dsc tree > /dev/null
    )
    # shellcheck disable=SC2046
    cmake -S "$work/tree" -B "$work/build" "${cmake_common[@]}" $(options_for "$source") > "$work/configure.log"
    nice cmake --build "$work/build" --parallel "$(nproc)" > "$work/build.log"
    cmake --install "$work/build" > "$work/install.log"
    # JUCE reads libjpeg with JPEG_INTERNALS, which needs the private header
    # Debian's Linux package ships too.
    if [[ "$source" == libjpeg-turbo ]]; then
        cp "$work/tree/jpegint.h" "$prefix/include/"
    fi
    touch "$prefix/.built-$source"
done
