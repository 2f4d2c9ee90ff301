#!/usr/bin/python3
"""Independent encoder of the wear monitor's delta-group sample streams.

Random sample series are encoded here from the record layouts alone (start value, groups of
eight differences with one sign mask per channel, optionally packed to a byte width per
channel); the expected decoded bytes come from the series themselves. The C++ decoders are
not consulted. Writes tests/data/tml/delta_streams.json:

    /usr/bin/python3 tests/tools/delta_stream_reference.py > tests/data/tml/delta_streams.json

Each case: coding, packed, channels, widths, groups, the stream (hex) and the decoded
samples (hex). Unpacked streams may carry an incomplete trailing group (random bytes) that
the decoder must ignore; packed streams end exactly after their last group.
"""
import json
import random
import struct

import numpy as np

RNG = random.Random(20261214)


def magnitude_limit(width, bits):
    """Largest step magnitude that fits `width` bytes and keeps the sign unambiguous."""
    return min(256 ** width - 1, 2 ** (bits - 1) - 1)


def walk(start, count, width, bits):
    """A series of count + 1 values (start first) whose steps fit `width` bytes."""
    limit = magnitude_limit(width, bits)
    values = [start]
    for _ in range(count):
        step = RNG.randint(-limit, limit) if limit > 0 else 0
        if RNG.random() < 0.1:
            step = limit * RNG.choice((-1, 1))
        values.append((values[-1] + step) % (2 ** bits))
    return values


def difference(old, new, bits):
    """Sign bit and magnitude of the step old -> new, modulo 2**bits."""
    d = (new - old) % (2 ** bits)
    if d < 2 ** (bits - 1):
        return 1, d
    return 0, 2 ** bits - d


def pack(value, width):
    return value.to_bytes(8, "little")[:width]


def trailing(group_size):
    """Random bytes of an incomplete group, or none."""
    if RNG.random() < 0.5:
        return b""
    return bytes(RNG.randrange(256) for _ in range(RNG.randrange(1, group_size)))


def encode_interleaved(series, bits, slot, widths, packed, groups):
    """series[c] holds 1 + 8 * groups values; starts in front, then groups of the channels'
    sign masks followed by 8 x (each channel's difference)."""
    n = len(series)
    out = bytearray()
    if packed:
        out += bytes(widths)
    for c in range(n):
        out += series[c][0].to_bytes(bits // 8, "little")
    for g in range(groups):
        masks = [0] * n
        steps = []
        for k in range(8):
            row = []
            for c in range(n):
                sign, mag = difference(series[c][8 * g + k], series[c][8 * g + k + 1], bits)
                masks[c] |= sign << k
                row.append(mag)
            steps.append(row)
        out += bytes(masks)
        for row in steps:
            for c in range(n):
                out += pack(row[c], widths[c] if packed else slot)
    if not packed:
        out += trailing(n + 8 * n * slot)
    return bytes(out)


def decoded_interleaved(series, bits):
    out = bytearray()
    for i in range(len(series[0])):
        for channel in series:
            out += channel[i].to_bytes(bits // 8, "little")
    return bytes(out)


def case_integer(coding, n, bits, slot, packed, groups):
    widths = [RNG.randint(0, slot) for _ in range(n)] if packed else [slot] * n
    if packed and RNG.random() < 0.3:
        widths = [RNG.choice((0, slot)) for _ in range(n)]
    series = [walk(RNG.randrange(2 ** bits), 8 * groups, widths[c], bits) for c in range(n)]
    if coding == "XYZ":
        stream = encode_sequential(series, widths, packed, groups)
    else:
        stream = encode_interleaved(series, bits, slot, widths, packed, groups)
    return {
        "coding": coding, "packed": packed, "channels": n, "widths": widths, "groups": groups,
        "stream": stream.hex(), "decoded": decoded_interleaved(series, bits).hex(),
    }


def encode_sequential(series, widths, packed, groups):
    """Channel by channel: start, then its groups of sign mask and 8 differences."""
    out = bytearray(bytes(widths) if packed else b"")
    for c in range(3):
        out += series[c][0].to_bytes(2, "little")
        for g in range(groups):
            mask = 0
            mags = []
            for k in range(8):
                sign, mag = difference(series[c][8 * g + k], series[c][8 * g + k + 1], 16)
                mask |= sign << k
                mags.append(mag)
            out.append(mask)
            for mag in mags:
                out += pack(mag, widths[c] if packed else 2)
    if not packed:
        out += trailing(51)
    return bytes(out)


def case_traction(packed, groups):
    widths = [RNG.randint(0, 4) for _ in range(4)] if packed else [4] * 4
    factors = [np.float32(RNG.uniform(-3.0, 3.0)) for _ in range(3)]
    counter = walk(RNG.randrange(2 ** 32), 8 * groups, widths[0], 32)
    # The scaled channels: int16 walks without wrap, steps stored as int16 magnitudes.
    raw = []
    for c in range(3):
        limit = magnitude_limit(min(widths[c + 1], 2), 16)
        values = [RNG.randint(-32768, 32767)]
        steps = []
        for _ in range(8 * groups):
            step = RNG.randint(-limit, limit) if limit > 0 else 0
            steps.append(step)
            values.append(values[-1] + step)
        raw.append((values, steps))
    out = bytearray(bytes(widths) if packed else b"")
    out += struct.pack("<fffI", *[float(f) for f in factors], counter[0])
    for c in range(3):
        out += struct.pack("<hH", raw[c][0][0], 0)
    for g in range(groups):
        masks = [0, 0, 0, 0]
        body = bytearray()
        for k in range(8):
            i = 8 * g + k
            sign, mag = difference(counter[i], counter[i + 1], 32)
            masks[0] |= sign << k
            body += pack(mag, widths[0] if packed else 4)
            for c in range(3):
                step = raw[c][1][i]
                masks[c + 1] |= (1 if step >= 0 else 0) << k
                body += pack(abs(step), widths[c + 1] if packed else 4)
        out += bytes(masks) + body
    if not packed:
        out += trailing(132)
    # Expected samples: the counter, and per channel factor x start, then +- factor x step,
    # every operation in single precision.
    decoded = bytearray()
    current = [factors[c] * np.float32(raw[c][0][0]) for c in range(3)]
    for i in range(8 * groups + 1):
        if i > 0:
            for c in range(3):
                step = raw[c][1][i - 1]
                term = factors[c] * np.float32(abs(step))
                current[c] = np.float32(current[c] + term) if step >= 0 else np.float32(current[c] - term)
        decoded += struct.pack("<I", counter[i])
        decoded += b"".join(np.float32(v).tobytes() for v in current)
    return {
        "coding": "Traction", "packed": packed, "channels": 4, "widths": widths, "groups": groups,
        "stream": bytes(out).hex(), "decoded": bytes(decoded).hex(),
    }


def main():
    cases = []
    for packed in (False, True):
        for groups in (0, 1, 2, 3, 5):
            cases.append(case_integer("Int32", 1, 32, 4, packed, groups))
            cases.append(case_integer("XYZ", 3, 16, 2, packed, groups))
            cases.append(case_integer("XYZInterleaved", 3, 16, 2, packed, groups))
            cases.append(case_integer("Channels", RNG.choice((1, 2, 4, 6, 12)), 16, 2, packed, groups))
            cases.append(case_traction(packed, groups))
        cases.append(case_integer("Channels", 255, 16, 2, packed, 1))
    print(json.dumps({"cases": cases}, indent=0))


if __name__ == "__main__":
    main()
