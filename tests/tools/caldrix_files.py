#!/usr/bin/env python3
"""Writes small recordings of the lift inspection measuring device for the tests:
binary .yxr files of versions 101, 102, 103 and 105 and a raw text file, from the byte
layout written out here with struct (little-endian).

Usage: caldrix_files.py OUT_DIR
"""
import struct
import sys
from pathlib import Path


def common(name):
    out = name.encode("latin-1").ljust(50, b"\0")
    out += struct.pack("<ii", 7, 8)                 # reserved
    out += b"20250314093005"                         # measurement time
    out += struct.pack("<i", 250)                    # sample rate
    out += struct.pack("<3f", 0.5, 0.6, 0.7)         # A95 limits
    out += struct.pack("<f", 1.6)                    # nominal speed
    out += struct.pack("<ii", 90, 110)               # speed tolerance
    out += struct.pack("<3f", 1.0, 1.1, 1.2)         # peak-to-peak limits
    return out


def lists():
    out = struct.pack("<i", 0)                                      # X: none
    out += struct.pack("<i", 2) + struct.pack("<iff", 1, 1.25, 3.5) + struct.pack("<iff", 2, 1.5, 7.0)  # Y
    out += struct.pack("<i", 0)                                     # Z: none
    samples = [(0.1 * i, -0.2 * i, 0.05 * i) for i in range(5)]
    out += struct.pack("<i", len(samples))
    for i, (x, y, z) in enumerate(samples):
        out += struct.pack("<i3f", 1000 + i, x, y, z)
    return out


def v101():
    return struct.pack("<i", 101) + common("Shaft A \xe9") + lists()


def later(version):
    out = struct.pack("<iii", version, 203, 1234567)
    out += b"20240102" + b"20240615101112"
    out += common("Lift 7")
    out += struct.pack("<3f", 0.4, 0.6, 0.9)         # measured A95: Z above its limit
    out += struct.pack("<3i", 0, 0, 0)
    out += struct.pack("<f", 1.44)                   # measured speed
    out += lists()
    out += struct.pack("<3f", 0.8, 0.9, 1.0)         # total peak-to-peak
    if version >= 105:
        out += struct.pack("<3i", 0, 0, 0)
    out += struct.pack("<f", 42.5)                   # travel distance
    return out


RAW = (
    "1.5\n"
    "250314\n"
    "250315\r\n"
    "2048\n2050\n1900\n"
    "1000\n1010\n990\n"
    "ABCDEFGHIJKL info\n"
    "0.000;2048;2050;1900\n"
    "0.004;2148;2050;1900\n"
    "x;1;2;3\n"
    "0.008;1948;2040;2890\n"
    "\n"
    "0.010;1;1;1\n"
)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "v101.yxr").write_bytes(v101())
    (out / "v102.yxr").write_bytes(struct.pack("<i", 102) + later(103)[4:])
    (out / "v103.yxr").write_bytes(later(103))
    (out / "v105.yxr").write_bytes(later(105))
    (out / "raw.txt").write_bytes(RAW.encode("ascii"))


if __name__ == "__main__":
    main()
