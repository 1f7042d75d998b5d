#!/usr/bin/env bash
# Equal-work comparison with FluidSynth: the same notes on the same preset of
# the same bank, with the same number of voices sounding, rendered by
# velmora-render and by fluidsynth (reverb and chorus off on both sides,
# 44.1 kHz). Prints each player's real-time factor (median of three
# alternating runs), from the CPU time it used (user and system: on a shared
# machine, wall time mostly measures the other programs), peak memory and
# the ratio, FluidSynth at its default
# interpolation (4th order) and, as a second column, at linear interpolation
# (`interp 1` from a command file), the instrument's own kind.
#
# FluidSynth plays on for a few seconds after the last note-off (the
# releases, then silence); velmora-render is given as long a tail, so both
# write the same length of audio.
#
# A second table splits each player's CPU time into the fixed part (starting,
# loading the bank, exiting: the same notes held for 10 ms, with the same
# tail) and the rest, which is the rendering of the held notes.
#
# Before timing, the script checks that both players sound exactly as many
# voices as the case says: a note of a layered or stereo preset starts
# several voices, so its notes are fewer; with that many voices allowed
# nothing is taken, with one fewer something is. Both players run with 64
# voices.
#
#   bench/compare_peers.sh [path/to/velmora-render] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${1:-$root/build/tools/velmora-render}"
seconds="${2:-30}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$seconds" "$work" <<'PY'
import os, statistics, struct, subprocess, sys, time, wave

render, seconds, work = sys.argv[1], float(sys.argv[2]), sys.argv[3]
voices = 64
runs = 3

# bank, preset (bank, program), notes, voices each note starts (every
# layer of a layered preset is a voice), name. Keys from 48 upwards, where
# these presets start the same number of voices on every key.
cases = [
    ("/usr/share/sounds/sf2/TimGM6mb.sf2", 0, 48, 12, 5, "Strings CLP"),
    ("/usr/share/sounds/sf2/TimGM6mb.sf2", 0, 44, 32, 2, "Strings (Tremelo)"),
    ("/usr/share/sounds/sf2/FluidR3_GM.sf2", 0, 48, 32, 2, "Strings"),
]

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)

def write_midi(path, bank, program, notes, hold_seconds):
    """One track, channel 1: bank select, program change, `notes` keys held
    together from 48 up, 480 ticks a beat at 120 bpm."""
    ticks = int(hold_seconds * 960)
    events = [(0, bytes([0xB0, 0, bank])), (0, bytes([0xC0, program]))]
    keys = range(48, 48 + notes)
    events += [(0, bytes([0x90, k, 100])) for k in keys]
    events += [(ticks, bytes([0x80, k, 0])) for k in keys]
    body, now = b"", 0
    for at, data in events:
        body += varlen(at - now) + data
        now = at
    body += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(body)) + body)

def velmora(bank, midi, out, polyphony, tail=0.0):
    return [render, bank, midi, out, "--rate", "44100", "--reverb-mix", "0", "--tail", f"{tail:.6f}",
            "--bits", "32f", "--polyphony", str(polyphony)]

def fluid(bank, midi, out, polyphony, linear):
    cmd = ["fluidsynth", "-ni", "-q", "-F", out, "-T", "wav", "-O", "float", "-r", "44100",
           "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
           "-o", f"synth.polyphony={polyphony}"]
    if linear:
        commands = os.path.join(work, "linear.txt")
        with open(commands, "w") as f:
            f.write("interp 1\n")
        cmd += ["-f", commands]
    return cmd + [bank, midi]

def run(cmd):
    """CPU seconds (user and system) and peak kB of one command. The CPU
    time is the kernel's own account (to the microsecond: /usr/bin/time
    prints hundredths, too coarse for the fixed part of a run), and includes
    /usr/bin/time's own, about a millisecond. The peak comes from
    /usr/bin/time: a child forked from this script would report the
    script's own peak when that is higher."""
    timing = os.path.join(work, "time.txt")
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", timing] + cmd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise subprocess.CalledProcessError(os.waitstatus_to_exitcode(status), cmd)
    kb = open(timing).read().split()[-1]
    return usage.ru_utime + usage.ru_stime, float(kb)

def seconds_and_peak(path):
    """Duration and whether it carries sound, from a 32-bit float WAV."""
    data = open(path, "rb").read()
    i = 12
    rate = channels = 0
    while i < len(data):
        cid, size = data[i:i + 4], struct.unpack("<I", data[i + 4:i + 8])[0]
        if cid == b"fmt ":
            channels, rate = struct.unpack("<HI", data[i + 10:i + 16])
        if cid == b"data":
            samples = struct.unpack(f"<{size // 4}f", data[i + 8:i + 8 + size])
            return len(samples) / channels / rate, max(abs(s) for s in samples)
        i += 8 + size + (size & 1)
    return 0.0, 0.0

def sample_data(path):
    data = open(path, "rb").read()
    return data[data.find(b"data"):]

def sounds_exactly(make, bank, midi, count):
    """Whether the player sounds exactly `count` voices: no note taken with
    that many, some taken with one fewer (outputs compared bit for bit)."""
    outs = {}
    for p in (count - 1, count, 2 * voices):
        out = os.path.join(work, f"probe{p}.wav")
        subprocess.run(make(bank, midi, out, p), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        outs[p] = sample_data(out)
    return outs[count] == outs[2 * voices] and outs[count - 1] != outs[count]

print(f"Up to {voices} voices sounding for {seconds:.0f} s, reverb and chorus off, 44.1 kHz; real-time factor from CPU time, median of {runs} runs\n")
print("| bank | preset | notes x voices each | velmora-render | fluidsynth (4th order) | ratio | fluidsynth (linear) | ratio | peak MB velmora / fluidsynth |")
print("|---|---|---|---|---|---|---|---|---|")
checked = []
split = []
for bank, bank_number, program, notes, layers, name in cases:
    if not os.path.exists(bank):
        continue
    sounding = notes * layers
    probe = os.path.join(work, "probe.mid")
    write_midi(probe, bank_number, program, notes, 1.0)
    checks = {
        "velmora-render": sounds_exactly(lambda b, m, o, p: velmora(b, m, o, p), bank, probe, sounding),
        "fluidsynth": sounds_exactly(lambda b, m, o, p: fluid(b, m, o, p, False), bank, probe, sounding),
    }
    for player, ok in checks.items():
        if not ok:
            print(f"{os.path.basename(bank)}: {player} does not sound exactly {sounding} voices with {notes} notes", file=sys.stderr)

    midi = os.path.join(work, "held.mid")
    write_midi(midi, bank_number, program, notes, seconds)
    # FluidSynth plays on after the last note-off (the releases, then
    # silence); the instrument renders as long a tail, so that both write
    # the same audio and the factors compare equal work.
    reference = os.path.join(work, "reference.wav")
    subprocess.run(fluid(bank, midi, reference, voices, False), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    tail = max(seconds_and_peak(reference)[0] - seconds, 0.0)
    players = {
        "velmora": lambda o: velmora(bank, midi, o, voices, tail),
        "fluid": lambda o: fluid(bank, midi, o, voices, False),
        "fluid-linear": lambda o: fluid(bank, midi, o, voices, True),
    }
    factors = {k: [] for k in players}
    peaks = {k: [] for k in players}
    cpu_of = {k: [] for k in players}
    for _ in range(runs):
        for key, make in players.items():
            out = os.path.join(work, key + ".wav")
            cpu, kb = run(make(out))
            audio, loudest = seconds_and_peak(out)
            if loudest <= 0.0:
                print(f"{key} rendered silence", file=sys.stderr)
            factors[key].append(audio / max(cpu, 0.01))
            cpu_of[key].append(cpu)
            peaks[key].append(kb / 1024)
    short = os.path.join(work, "short.mid")
    write_midi(short, bank_number, program, notes, 0.01)
    subprocess.run(fluid(bank, short, reference, voices, False), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    short_tail = max(seconds_and_peak(reference)[0] - 0.01, 0.0)
    fixed_cpu = {"velmora": [], "fluid": []}
    for _ in range(runs):
        fixed_cpu["velmora"].append(run(velmora(bank, short, os.path.join(work, "short.wav"), voices, short_tail))[0])
        fixed_cpu["fluid"].append(run(fluid(bank, short, os.path.join(work, "short.wav"), voices, False))[0])
    split.append((os.path.basename(bank), name,
                  {k: statistics.median(v) for k, v in fixed_cpu.items()},
                  {k: statistics.median(cpu_of[k]) for k in ("velmora", "fluid")}))
    rtf = {k: statistics.median(v) for k, v in factors.items()}
    mb = {k: statistics.median(v) for k, v in peaks.items()}
    print(f"| {os.path.basename(bank)} | {name} | {notes} x {layers} | {rtf['velmora']:.0f}x | {rtf['fluid']:.0f}x"
          f" | {rtf['velmora'] / rtf['fluid']:.2f} | {rtf['fluid-linear']:.0f}x | {rtf['velmora'] / rtf['fluid-linear']:.2f}"
          f" | {mb['velmora']:.1f} / {mb['fluid']:.1f} |")
    checked.append(f"{os.path.basename(bank)} {name}, {notes} notes: " + ", ".join(f"{p} {'exactly ' + str(sounding) if ok else 'MISMATCH'}" for p, ok in checks.items()))
print("\nCPU seconds: whole run, fixed part (start, load, exit: the notes held for 10 ms, then the same tail), the rest (rendering), medians of three runs\n")
print("| bank | preset | velmora whole | fixed | rendering | fluidsynth whole | fixed | rendering | rendering ratio |")
print("|---|---|---|---|---|---|---|---|---|")
for bank_name, name, fixed, whole in split:
    rest = {k: max(whole[k] - fixed[k], 0.0) for k in whole}
    ratio = f"{rest['fluid'] / rest['velmora']:.2f}" if rest["velmora"] > 0 else "-"
    print(f"| {bank_name} | {name} | {whole['velmora']:.3f} | {fixed['velmora']:.3f} | {rest['velmora']:.3f}"
          f" | {whole['fluid']:.3f} | {fixed['fluid']:.3f} | {rest['fluid']:.3f} | {ratio} |")
print("\nVoices sounding (no note taken with that many voices allowed, one taken with one fewer):")
for line in checked:
    print("  " + line)
PY
