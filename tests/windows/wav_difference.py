#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample.

wav_difference.py A.wav B.wav LIMIT_DBFS: prints the loudest difference in
dBFS (or that the files' samples are identical) and fails when the formats
or lengths differ or the difference is louder than the limit."""
import array
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos = 12
    fmt = None
    samples = None
    while pos + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8 : pos + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = array.array("f")
            samples.frombytes(body[: len(body) - len(body) % 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[0] != 3 or fmt[3] != 32:
        sys.exit(f"{path}: not a 32-bit float WAV file ({fmt})")
    return fmt, samples


def main():
    first, second, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
    fmt_a, a = read_float_wav(first)
    fmt_b, b = read_float_wav(second)
    if fmt_a != fmt_b:
        sys.exit(f"formats differ: {fmt_a} against {fmt_b}")
    if len(a) != len(b):
        sys.exit(f"lengths differ: {len(a)} against {len(b)} samples")
    peak = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    loudest = max((abs(x) for x in a), default=0.0)
    if peak == 0.0:
        print(f"identical samples ({len(a)} samples, peak level {20 * math.log10(loudest) if loudest else -math.inf:.1f} dBFS)")
        return
    db = 20 * math.log10(peak)
    print(f"loudest difference {db:.1f} dBFS over {len(a)} samples")
    if db > limit:
        sys.exit(f"louder than {limit} dBFS")


if __name__ == "__main__":
    main()
