#!/usr/bin/env python3
"""Writes graph files of the older inspection program for the tests of the archive reader.

Independent of the program's code: the framework archive encodings and the "akz" header
are written here from their description with Python's struct and zlib. Run from the
repository root; the files land in tests/data/tml/older/.

  akz header: b"akz", mode byte (1 plain, 3 scrambled), uint32 content length,
              uint32 Adler-32 of the zlib stream before scrambling; then the stream.
"""
import os
import struct
import zlib

OUT = os.path.join("tests", "data", "tml", "older")


def text(s, wide=False):
    """A framework CString: length prefix (1, 3, 7 or 15 bytes), then the characters."""
    data = s.encode("utf-16-le") if wide else s.encode("cp1252")
    n = len(s)
    prefix = b"\xff\xfe\xff" if wide else b""
    if n < 0xFF:
        prefix += struct.pack("<B", n)
    elif n < 0xFFFF:
        prefix += b"\xff" + struct.pack("<H", n)
    else:
        prefix += b"\xff\xff\xff" + struct.pack("<I", n)
    return prefix + data


def count(n):
    return struct.pack("<H", n) if n < 0xFFFF else b"\xff\xff" + struct.pack("<I", n)


def f32s(values):
    return b"".join(struct.pack("<f", v) for v in values)


def record(version, unit, name_text, values, *, flags=None, wide_unit=False, text2="zweiter Text"):
    """One graph record of file version `version`. flags: dict of 1..4 -> list."""
    flags = flags or {}
    out = struct.pack("<ffii", 2.0, 0.5, 7, 8)
    out += struct.pack("<f", 0.001) if version < 2028 else struct.pack("<d", 0.001)
    out += text(unit, wide_unit) + text(name_text) + text(text2)
    out += struct.pack("<iii", 255, len(values), 1)
    if version < 2023:
        out += f32s(values)
    elif version <= 4055:
        out += count(len(values)) + f32s(values)
    if version >= 1008:
        out += struct.pack("<ii", 3, 4)
    if version >= 4056:
        points = flags.get("points", [(v, 0, 0, 0, 1) for v in values])
        out += count(len(points)) + b"".join(struct.pack("<fBBBB", *p) for p in points)
    else:
        if version >= 3009:
            out += count(len(flags.get(1, []))) + bytes(flags.get(1, []))
        if version >= 4012:
            out += count(len(flags.get(2, []))) + bytes(flags.get(2, []))
        if version >= 4049:
            out += count(len(flags.get(4, []))) + b"".join(struct.pack("<i", f) for f in flags.get(4, []))
        if version >= 4051:
            out += count(len(flags.get(3, []))) + bytes(flags.get(3, []))
    return out


def akz(content, key=""):
    body = zlib.compress(content)
    adler = zlib.adler32(body) & 0xFFFFFFFF
    mode = 1
    if key:
        mode = 3
        mask = 0
        for c in key:
            mask ^= ord(c) & 0xFF
        body = bytes(b ^ mask for b in body)
    return b"akz" + struct.pack("<BII", mode, len(content), adler) + body


LOAD = [i * 0.25 for i in range(10)]
ACCEL = [-1.5, 0.0, 1.5, 3.0, 4.5, 6.0]


def two_graphs(version, **kw):
    return record(version, "kN", "Seil 1\nart:130", LOAD, **kw) + record(
        version, "mg", "Beschl. Z\r\nart: 131", ACCEL, wide_unit=True, text2="x" * 300)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        # Packed, mode 1.
        "graphs_v4056.akz": akz(two_graphs(4056, flags={"points": [(v, 1, 2, 3, 4) for v in LOAD]})),
        "graphs_v2027.akz": akz(two_graphs(2027)),
        "graphs_v2028.akz": akz(two_graphs(2028)),
        # Flag lists shorter than the values; flag 4 is taken by its low byte.
        "graphs_v4055.akz": akz(two_graphs(4055, flags={1: [9, 8], 2: [7], 3: [6, 5, 4], 4: [0x1FF, 2]})),
        # A plain content stream without the header.
        "graphs_v1007.dat": two_graphs(1007),
        # Scrambled with the key "Kw" (mask 0x4B ^ 0x77 = 0x3C).
        "graphs_v4056_key.akz": akz(two_graphs(4056), key="Kw"),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
