#!/usr/bin/env bash
# A third-party LV2 host from Debian: lv2info describes the built bundle and
# jalv runs it for a few seconds against a JACK server with the dummy driver,
# while our sender plays notes and the sustain pedal into it and jack_rec
# records what comes out. Exits 77 (skipped) when those programs are not
# installed. Arguments: the bundle, the sender, the plug-in's LV2 URI.
set -euo pipefail
bundle="$1"
sender="${2:-}"
uri="$3"

[[ -x $sender ]] || { echo "skipped: no MIDI sender was built (JACK's headers are missing)"; exit 77; }
for program in jalv lv2info jackd jack_wait jack_rec python3; do
    command -v "$program" > /dev/null || { echo "skipped: $program is not installed"; exit 77; }
done

source "$(dirname "$0")/private_home.sh"
export LV2_PATH="$(dirname "$bundle")"
# A server of our own name, so nothing else on the machine is touched.
export JACK_DEFAULT_SERVER="velmora-test-$$"

lv2info "$uri" > lv2info.log
grep -q "Name: *Velmora Orchestra" lv2info.log || { echo "lv2info does not describe the plug-in"; cat lv2info.log; exit 1; }
echo "lv2info describes $uri"

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > jackd.log 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2> /dev/null || true; rm -rf "$home"' EXIT
jack_wait -w -t 10 > /dev/null || { echo "the JACK server did not start"; cat jackd.log; exit 1; }

# jalv reads commands from its standard input and quits when it ends, so
# it gets one that stays open until the end of the test.
exec 3< <(exec sleep 60 2> /dev/null)
keep_open_pid=$!
trap 'kill "$jackd_pid" "$keep_open_pid" 2> /dev/null || true; rm -rf "$home"' EXIT
jalv -n velmora -x "$uri" <&3 > jalv.log 2>&1 &
jalv_pid=$!
for _ in $(seq 1 50); do
    jack_lsp 2> /dev/null | grep -q "^velmora:in$" && break
    kill -0 "$jalv_pid" 2> /dev/null || { echo "jalv ended early"; cat jalv.log; exit 1; }
    sleep 0.2
done

# Middle C released freely, then again under the sustain pedal: 0.4 to
# 0.7 s after each release the pedalled note must be the louder one.
jack_rec -f out.wav -d 4 velmora:audio_out_1 velmora:audio_out_2 > jack_rec.log 2>&1 &
rec_pid=$!
sleep 0.3
"$sender" velmora:in 200:903c64 500:803c00 1300:b0407f 1400:903c64 1700:803c00 3000:b04000 > sender.log 2>&1 \
    || { echo "the MIDI sender failed"; cat sender.log; exit 1; }
wait "$rec_pid"

if ! kill -0 "$jalv_pid" 2> /dev/null; then
    echo "jalv ended while playing"
    cat jalv.log
    exit 1
fi
kill -INT "$jalv_pid"
wait "$jalv_pid" || true
cat jalv.log
if grep -qi "error" jalv.log; then
    echo "jalv reported an error"
    exit 1
fi

python3 - "$HAVE_BANK" out.wav <<'PY'
import array, sys, wave
have_bank = sys.argv[1] == "1"
with wave.open(sys.argv[2]) as recording:
    width = recording.getsampwidth()
    frames = recording.readframes(recording.getnframes())
if width == 4:
    samples = array.array("i", frames)
    full_scale = 2 ** 31
else:
    samples = array.array("h", frames)
    full_scale = 2 ** 15
peak = max((abs(s) for s in samples), default=0) / full_scale
print(f"recorded {len(samples)} samples from jalv, peak {peak:.4f}")
if not have_bank:
    sys.exit(0)
if peak < 1e-4:
    sys.exit("the notes played through jalv made no sound")

rate = 48000
left = [s / full_scale for s in samples[0::2]]
onset = next(i for i, s in enumerate(left) if abs(s) > 0.05 * peak)
def level(start, end):
    window = left[onset + int(start * rate):onset + int(end * rate)]
    return (sum(s * s for s in window) / max(len(window), 1)) ** 0.5
free, pedalled = level(0.7, 1.0), level(1.9, 2.2)
print(f"0.4 to 0.7 s after the release: {free:.5f} freely, {pedalled:.5f} under the sustain pedal")
if not pedalled > 3 * free:
    sys.exit("the sustain pedal sent through jalv did not hold the note")
PY
