#!/usr/bin/env bash
# Runs the install step of the "plugins" component twice, into a private
# home with a prefix inside it and with one outside it, and checks that both
# bundles land where Linux hosts look: ~/.vst3 and ~/.lv2 for a per-user
# install, <prefix>/lib/vst3 and <prefix>/lib/lv2 otherwise; and that
# nothing else is installed.
set -euo pipefail
cmake_command="$1"
build="$2"
mode="$3"    # ON, OFF or AUTO, as configured

source "$(dirname "$0")/private_home.sh"
outside=$(mktemp -d)
trap 'rm -rf "$home" "$outside"' EXIT

status=0
check_install ()
{
    local prefix="$1"
    local per_user="$2"
    local vst3="$prefix/lib/vst3" lv2="$prefix/lib/lv2"
    if [[ $per_user == ON ]]; then
        vst3="$HOME/.vst3"
        lv2="$HOME/.lv2"
    fi

    rm -rf "$HOME/.vst3" "$HOME/.lv2" "$home/prefix" "$outside/prefix"
    "$cmake_command" --install "$build" --component plugins --prefix "$prefix" > install.log
    echo "prefix $prefix:"
    cat install.log

    for file in "$vst3/Velmora Orchestra.vst3/Contents/x86_64-linux/Velmora Orchestra.so" \
                "$lv2/Velmora Orchestra.lv2/libVelmora Orchestra.so"; do
        [[ -x $file ]] || { echo "missing or not executable: $file"; status=1; }
    done
    for file in manifest.ttl dsp.ttl ui.ttl; do
        [[ -f "$lv2/Velmora Orchestra.lv2/$file" ]] || { echo "missing: $lv2/Velmora Orchestra.lv2/$file"; status=1; }
    done

    local unexpected
    unexpected=$(find "$home" "$outside" -type f ! -path "$vst3/*" ! -path "$lv2/*" ! -name install.log | head -n 5)
    if [[ -n $unexpected ]]; then
        echo "installed outside the plug-in folders:"
        echo "$unexpected"
        status=1
    fi
}

inside_mode=$mode outside_mode=$mode
[[ $mode == AUTO ]] && inside_mode=ON && outside_mode=OFF
check_install "$home/prefix" "$inside_mode"
check_install "$outside/prefix" "$outside_mode"
exit $status
