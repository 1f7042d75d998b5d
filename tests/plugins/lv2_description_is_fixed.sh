#!/usr/bin/env bash
# The LV2 bundle's description is written once, at build time, and shipped to
# every user: it must name the parameters the same whoever builds it, and it
# must not list programs (which would be the builder's instruments, or one
# nameless entry). The description is written again here by JUCE's helper
# under a Spanish language setting and locale, with a bank in the banks
# folder, and compared with the built one.
set -euo pipefail
helper="$1"
bundle="$2"

source "$(dirname "$0")/private_home.sh"
status=0

for name in Volume Attack Release Reverb Room Transpose; do
    grep -q "rdfs:label \"$name\"" "$bundle/dsp.ttl" || { echo "dsp.ttl does not name the parameter $name"; status=1; }
done
if grep -q "pset:Preset" "$bundle/manifest.ttl"; then
    echo "manifest.ttl lists programs:"
    grep -A3 "a pset:Preset" "$bundle/manifest.ttl" | head -n 12
    status=1
fi

mkdir -p "$XDG_CONFIG_HOME/Velmora" "$XDG_DATA_HOME/Velmora" again
printf es > "$XDG_CONFIG_HOME/Velmora/idioma.txt"
[[ -f /usr/share/sounds/sf2/TimGM6mb.sf2 ]] && ln -sf /usr/share/sounds/sf2/TimGM6mb.sf2 "$XDG_DATA_HOME/Velmora/"
cp "$bundle"/*.so again/
LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8 "$helper" "$PWD/again/$(basename "$bundle"/*.so)" > helper.log 2>&1 \
    || { echo "the helper failed"; cat helper.log; exit 1; }

for file in dsp.ttl manifest.ttl; do
    if ! cmp -s "$bundle/$file" "again/$file"; then
        echo "$file differs when written under a Spanish setting:"
        diff "$bundle/$file" "again/$file" | head -n 20
        status=1
    fi
done
[[ $status == 0 ]] && echo "the bundle's description names the parameters in English, lists no programs and is the same in Spanish"
exit $status
