# Sourced by the plug-in tests: an empty home of their own (never the real
# one) whose banks folder offers the small General MIDI SoundFont when it is
# installed; then HAVE_BANK is 1 and notes are expected to sound.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# The default-bank search also looks in the working folder.
cd "$home"

HAVE_BANK=0
bank=/usr/share/sounds/sf2/TimGM6mb.sf2
if [[ -f "$bank" ]]; then
    mkdir -p "$XDG_DATA_HOME/Velmora"
    ln -s "$bank" "$XDG_DATA_HOME/Velmora/"
    HAVE_BANK=1
fi
