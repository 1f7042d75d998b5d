#!/usr/bin/env bash
# Equal-work comparison with FluidSynth: the same notes on the same preset of
# the same bank, with the same number of voices sounding, rendered by
# velmora-render and by fluidsynth (reverb and chorus off on both sides,
# 44.1 kHz). Each preset plays generated single-channel pieces: a chord held
# for the whole length (64 voices), a dense passage (notes making up 16
# voices held at any time, the releases of the ones before sounding over
# them) and a chromatic run. Prints each player's real-time factor (median
# of three alternating runs), from the CPU time it used (user and system: on
# a shared machine, wall time mostly measures the other programs), peak
# memory and the ratio, FluidSynth at its default interpolation (4th order)
# and, as a second column, at linear interpolation (`interp 1` from a
# command file), the instrument's own kind.
#
# FluidSynth plays on for a few seconds after the last note-off (the
# releases, then silence); velmora-render is given as long a tail, so both
# write the same length of audio.
#
# A third table plays a piece of sixteen parts, every channel its own
# program, as General MIDI songs do.
#
# A second table splits each player's CPU time into its own (user) and the
# kernel's (system: mostly handing the process fresh memory for the bank,
# which on a virtual machine costs more or less from one run to the next),
# and gives the fixed part (starting, loading the bank, exiting: the piece's
# first notes held for 10 ms, with the same tail).
#
# Before timing, the script checks that both players' outputs carry sound,
# and the voices each player sounds: a held chord must sound exactly as many
# as the case says (a note of a layered or stereo preset starts several
# voices, so its notes are fewer; with that many voices allowed nothing is
# taken, with one fewer something is); for a passage or a run it finds the
# fewest voices each player can be allowed without a note being taken, which
# is the most it sounds at once. Both players run with 64 voices.
#
#   bench/compare_peers.sh [path/to/velmora-render] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${1:-$root/build/tools/velmora-render}"
seconds="${2:-30}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$seconds" "$work" <<'PY'
import os, statistics, struct, subprocess, sys

render, seconds, work = sys.argv[1], float(sys.argv[2]), sys.argv[3]
voices = 64
runs = 3

# bank, preset (bank, program), voices each note starts (every layer of a
# layered preset is a voice), name, the pieces it plays. Keys from 48
# upwards, where these presets start the same number of voices on every key.
tim = "/usr/share/sounds/sf2/TimGM6mb.sf2"
fluid_r3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
cases = [
    (tim, 0, 48, 5, "Strings CLP", ("held", "passage", "run")),
    (tim, 0, 44, 2, "Strings (Tremelo)", ("held",)),
    (fluid_r3, 0, 48, 2, "Strings", ("held", "passage", "run")),
]

# The pieces, as (second, key, on) events on one channel:
#   held     as many notes as make up 64 voices, held together;
#   passage  a dense passage: a new note every 1/n s, each held 1 s, so that
#            n notes making up at most 16 voices are held at any time, the
#            releases of the ones before sounding over them;
#   run      a chromatic run up four octaves from key 48, again and again,
#            eighth notes at 120 bpm, one held at a time.
# No key is struck again while it may still sound, so that neither player's
# way with a restruck key changes the work.
passage_voices = 16
lowest_key, keys = 48, 48

def held_notes(layers):
    return voices // layers

def passage_notes(layers):
    return max(passage_voices // layers, 1)

def piece(kind, layers, length):
    if kind == "held":
        notes = range(lowest_key, lowest_key + held_notes(layers))
        return [(0.0, k, True) for k in notes] + [(length, k, False) for k in notes]
    events = []
    if kind == "passage":
        step = 1.0 / passage_notes(layers)
        hold = 1.0
    else:
        step = hold = 0.25
    i = 0
    while i * step + hold <= length:
        key = lowest_key + i % keys
        events += [(i * step, key, True), (i * step + hold, key, False)]
        i += 1
    return events

def describe(kind, layers):
    if kind == "held":
        return f"{held_notes(layers)} notes held x {layers} voices"
    if kind == "passage":
        return f"passage, {passage_notes(layers)} notes held x {layers} voices"
    return f"chromatic run x {layers} voices"

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)

def write_track(path, timed):
    """A type 0 file of (tick, order, bytes) events, in tick then order."""
    timed.sort(key=lambda e: (e[0], e[1]))
    body, now = b"", 0
    for at, _, data in timed:
        body += varlen(at - now) + data
        now = at
    body += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(body)) + body)

def write_midi(path, bank, program, events):
    """One track, channel 1: bank select, program change, then the events
    at velocity 100, 480 ticks a beat at 120 bpm; a note-off on the same
    tick as a note-on comes first."""
    timed = [(0, 0, bytes([0xB0, 0, bank])), (0, 0, bytes([0xC0, program]))]
    for at, key, on in events:
        timed.append((round(at * 960), 2 if on else 1, bytes([0x90, key, 100]) if on else bytes([0x80, key, 0])))
    write_track(path, timed)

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
    """User and system CPU seconds and peak kB of one command. The CPU
    times are the kernel's own account (to the microsecond: /usr/bin/time
    prints hundredths, too coarse for the fixed part of a run), and include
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
    return usage.ru_utime, usage.ru_stime, float(kb)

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

def probe_samples(make, bank, midi, polyphony):
    """The sample data the player renders with `polyphony` voices allowed."""
    out = os.path.join(work, f"probe{polyphony}.wav")
    subprocess.run(make(bank, midi, out, polyphony), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return sample_data(out)

def sounds_exactly(make, bank, midi, count):
    """Whether the player sounds exactly `count` voices: no note taken with
    that many, some taken with one fewer (outputs compared bit for bit)."""
    outs = {p: probe_samples(make, bank, midi, p) for p in (count - 1, count, 2 * voices)}
    return outs[count] == outs[2 * voices] and outs[count - 1] != outs[count]

def most_sounding(make, bank, midi):
    """The most voices the player sounds at once over the piece: the
    fewest it can be allowed without a note being taken (bisected, outputs
    compared bit for bit with four times the voices allowed)."""
    whole = probe_samples(make, bank, midi, 4 * voices)
    low, high = 1, 4 * voices
    while low < high:
        middle = (low + high) // 2
        if probe_samples(make, bank, midi, middle) == whole:
            high = middle
        else:
            low = middle + 1
    return low

def check_voices(bank, bank_number, program, kind, layers):
    """The check line for a case, before it is timed: a held chord must
    sound exactly its voices on both players; a passage or a run must
    sound as many at most on both, and no more than the players allow."""
    makers = {
        "velmora-render": velmora,
        "fluidsynth": lambda b, m, o, p: fluid(b, m, o, p, False),
    }
    probe = os.path.join(work, "probe.mid")
    if kind == "held":
        sounding = held_notes(layers) * layers
        write_midi(probe, bank_number, program, piece(kind, layers, 1.0))
        found = {player: sounds_exactly(make, bank, probe, sounding) for player, make in makers.items()}
        for player, ok in found.items():
            if not ok:
                print(f"{os.path.basename(bank)}: {player} does not sound exactly {sounding} voices", file=sys.stderr)
        return ", ".join(f"{p} {'exactly ' + str(sounding) if ok else 'MISMATCH'}" for p, ok in found.items())
    # Long enough for the releases of the first notes to have ended, so
    # that the most voices sounding is the piece's steady state.
    write_midi(probe, bank_number, program, piece(kind, layers, 8.0))
    found = {player: most_sounding(make, bank, probe) for player, make in makers.items()}
    for player, most in found.items():
        if most > voices:
            print(f"{os.path.basename(bank)}: {player} needs {most} voices for the {kind}", file=sys.stderr)
    same = "the same" if len(set(found.values())) == 1 else "DIFFERENT"
    return ", ".join(f"{p} at most {n}" for p, n in found.items()) + f" ({same})"

print(f"Up to {voices} voices sounding, {seconds:.0f} s of notes, reverb and chorus off, 44.1 kHz; real-time factor from CPU time, median of {runs} runs\n")
print("| bank | preset | piece | velmora-render | fluidsynth (4th order) | ratio | fluidsynth (linear) | ratio | peak MB velmora / fluidsynth |")
print("|---|---|---|---|---|---|---|---|---|")
checked = []
split = []
for bank, bank_number, program, layers, name, kinds in cases:
    if not os.path.exists(bank):
        continue
    for kind in kinds:
        what = describe(kind, layers)
        checked.append(f"{os.path.basename(bank)} {name}, {what}: " + check_voices(bank, bank_number, program, kind, layers))

        midi = os.path.join(work, "piece.mid")
        write_midi(midi, bank_number, program, piece(kind, layers, seconds))
        # FluidSynth plays on after the last note-off (the releases, then
        # silence); the instrument renders as long a tail, so that both
        # write the same audio and the factors compare equal work.
        reference = os.path.join(work, "reference.wav")
        subprocess.run(fluid(bank, midi, reference, voices, False), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        tail = max(seconds_and_peak(reference)[0] - seconds, 0.0)
        players = {
            "velmora": lambda o: velmora(bank, midi, o, voices, tail),
            "fluid": lambda o: fluid(bank, midi, o, voices, False),
            "fluid-linear": lambda o: fluid(bank, midi, o, voices, True),
        }
        # A player that renders silence would time nothing worth comparing.
        heard = os.path.join(work, "heard.wav")
        subprocess.run(players["velmora"](heard), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        for player, path in (("velmora-render", heard), ("fluidsynth", reference)):
            if seconds_and_peak(path)[1] <= 0.0:
                sys.exit(f"{os.path.basename(bank)} {name}, {what}: {player} renders silence")
        factors = {k: [] for k in players}
        peaks = {k: [] for k in players}
        user_of = {k: [] for k in players}
        system_of = {k: [] for k in players}
        for _ in range(runs):
            for key, make in players.items():
                out = os.path.join(work, key + ".wav")
                user, system, kb = run(make(out))
                cpu = user + system
                audio, loudest = seconds_and_peak(out)
                if loudest <= 0.0:
                    print(f"{key} rendered silence", file=sys.stderr)
                factors[key].append(audio / max(cpu, 0.01))
                user_of[key].append(user)
                system_of[key].append(system)
                peaks[key].append(kb / 1024)

        # The fixed part: the piece's first notes held 10 ms, with the tail
        # FluidSynth writes after them.
        first = [e for e in piece(kind, layers, seconds) if e[0] == 0.0 and e[2]]
        short = os.path.join(work, "short.mid")
        write_midi(short, bank_number, program, first + [(0.01, k, False) for _, k, _ in first])
        subprocess.run(fluid(bank, short, reference, voices, False), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        short_tail = max(seconds_and_peak(reference)[0] - 0.01, 0.0)
        fixed_cpu = {"velmora": [], "fluid": []}
        for _ in range(runs):
            fixed_cpu["velmora"].append(sum(run(velmora(bank, short, os.path.join(work, "short.wav"), voices, short_tail))[:2]))
            fixed_cpu["fluid"].append(sum(run(fluid(bank, short, os.path.join(work, "short.wav"), voices, False))[:2]))
        split.append((os.path.basename(bank), name, kind,
                      {k: statistics.median(user_of[k]) for k in ("velmora", "fluid")},
                      {k: statistics.median(system_of[k]) for k in ("velmora", "fluid")},
                      {k: statistics.median(v) for k, v in fixed_cpu.items()}))
        rtf = {k: statistics.median(v) for k, v in factors.items()}
        mb = {k: statistics.median(v) for k, v in peaks.items()}
        print(f"| {os.path.basename(bank)} | {name} | {what} | {rtf['velmora']:.0f}x | {rtf['fluid']:.0f}x"
              f" | {rtf['velmora'] / rtf['fluid']:.2f} | {rtf['fluid-linear']:.0f}x | {rtf['velmora'] / rtf['fluid-linear']:.2f}"
              f" | {mb['velmora']:.1f} / {mb['fluid']:.1f} |", flush=True)
print("\nCPU seconds, medians of three runs: the player's own (user) and the kernel's (system) in a whole run, and the fixed part"
      " (start, load, exit: the piece's first notes held for 10 ms, then the same tail, user and system together)\n")
print("| bank | preset | piece | velmora user | system | fixed | fluidsynth user | system | fixed | user ratio |")
print("|---|---|---|---|---|---|---|---|---|---|")
for bank_name, name, kind, user, system, fixed in split:
    print(f"| {bank_name} | {name} | {kind} | {user['velmora']:.3f} | {system['velmora']:.3f} | {fixed['velmora']:.3f}"
          f" | {user['fluid']:.3f} | {system['fluid']:.3f} | {fixed['fluid']:.3f} | {user['fluid'] / max(user['velmora'], 0.001):.2f} |")
# Sixteen parts: one piece in which every MIDI channel plays its own General
# MIDI program (channel 10 the drums), each part a note every half second
# held 0.6 s, so that both players load sixteen instruments and mix them.
# Equal work is checked as for a passage: the most voices each player sounds
# at once (the fewest it can be allowed without a note being taken).
part_programs = [0, 24, 32, 40, 48, 56, 64, 73, 80, 0, 88, 11, 19, 27, 35, 42]

def write_parts_midi(path, length):
    timed = []
    for channel, program in enumerate(part_programs):
        timed.append((0, 0, bytes([0xC0 | channel, program])))
        i = 0
        while i * 0.5 + 0.6 <= length:
            key = (36 + (i * 7) % 12) if channel == 9 else 48 + (channel * 3 + i * 5) % 24
            timed.append((round((i * 0.5 + 0.6) * 960), 1, bytes([0x80 | channel, key, 0])))
            timed.append((round(i * 0.5 * 960), 2, bytes([0x90 | channel, key, 100])))
            i += 1
    write_track(path, timed)

print("\nSixteen parts, each channel its own program (channel 10 drums), a note every 0.5 s on every part; real-time factor from CPU time, median of three runs\n")
print("| bank | velmora-render | fluidsynth (4th order) | ratio | most voices sounding velmora / fluidsynth | peak MB velmora / fluidsynth |")
print("|---|---|---|---|---|---|")
for bank in (tim, fluid_r3):
    if not os.path.exists(bank):
        continue
    probe = os.path.join(work, "parts-probe.mid")
    write_parts_midi(probe, 8.0)
    most = {"velmora": most_sounding(velmora, bank, probe),
            "fluid": most_sounding(lambda b, m, o, p: fluid(b, m, o, p, False), bank, probe)}
    midi = os.path.join(work, "parts.mid")
    write_parts_midi(midi, seconds)
    reference = os.path.join(work, "reference.wav")
    subprocess.run(fluid(bank, midi, reference, 4 * voices, False), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    tail = max(seconds_and_peak(reference)[0] - seconds, 0.0)
    players = {"velmora": lambda o: velmora(bank, midi, o, 4 * voices, tail), "fluid": lambda o: fluid(bank, midi, o, 4 * voices, False)}
    factors = {k: [] for k in players}
    peaks = {k: [] for k in players}
    for _ in range(runs):
        for key, make in players.items():
            out = os.path.join(work, key + ".wav")
            user, system, kb = run(make(out))
            factors[key].append(seconds_and_peak(out)[0] / max(user + system, 0.01))
            peaks[key].append(kb / 1024)
    rtf = {k: statistics.median(v) for k, v in factors.items()}
    mb = {k: statistics.median(v) for k, v in peaks.items()}
    print(f"| {os.path.basename(bank)} | {rtf['velmora']:.0f}x | {rtf['fluid']:.0f}x | {rtf['velmora'] / rtf['fluid']:.2f}"
          f" | {most['velmora']} / {most['fluid']} | {mb['velmora']:.1f} / {mb['fluid']:.1f} |", flush=True)

print("\nVoices sounding, checked before timing (a held chord: no note taken with that many voices allowed, one taken with one fewer; a passage or a run: the fewest voices allowed with which no note is taken):")
for line in checked:
    print("  " + line)
PY
