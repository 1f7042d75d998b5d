#!/usr/bin/env bash
# Runs the install step of the "plugins" component into a private home and
# prefix and checks that both bundles land where Linux hosts look: ~/.vst3
# and ~/.lv2 for a per-user install, <prefix>/lib/vst3 and <prefix>/lib/lv2
# otherwise, and nothing else is installed.
set -euo pipefail
cmake_command="$1"
build="$2"
mode="$3"

source "$(dirname "$0")/private_home.sh"
prefix="$home/prefix"
"$cmake_command" --install "$build" --component plugins --prefix "$prefix" > install.log

if [[ $mode == user ]]; then
    vst3="$HOME/.vst3"
    lv2="$HOME/.lv2"
else
    vst3="$prefix/lib/vst3"
    lv2="$prefix/lib/lv2"
fi

status=0
for file in "$vst3/Velmora Orchestra.vst3/Contents/x86_64-linux/Velmora Orchestra.so" \
            "$lv2/Velmora Orchestra.lv2/libVelmora Orchestra.so"; do
    [[ -x $file ]] || { echo "missing or not executable: $file"; status=1; }
done
for file in manifest.ttl dsp.ttl ui.ttl; do
    [[ -f "$lv2/Velmora Orchestra.lv2/$file" ]] || { echo "missing: $lv2/Velmora Orchestra.lv2/$file"; status=1; }
done

# Nothing else: no other file below the home (the bank link aside).
unexpected=$(find "$home" -type f ! -path "$vst3/*" ! -path "$lv2/*" ! -name install.log | head -n 5)
if [[ -n $unexpected ]]; then
    echo "installed outside the plug-in folders:"
    echo "$unexpected"
    status=1
fi
cat install.log
exit $status
