#!/usr/bin/env python3
"""Reads an older hand-held terminal download file (.dld) and prints what it holds as
JSON: the header block, every sample record with its words and the accelerations a
reader gets from them ((w - offset) x 2 x 9.80665 / gain per channel), and the end.
The layout is written out here independently of the program's writer; any deviation
(marks, terminators, sizes) is an error (exit code 1).

Usage: dld_reader.py FILE
"""
import json
import struct
import sys

G = 9.80665


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 145 or (len(data) - 145) % 17:
        fail(f"size {len(data)} is not 145 + 17 n")
    if data[:6] != b"QW7.15" or data[6:7] != b"D" or data[135:136] != b"\r":
        fail("bad format text, mark or header terminator")
    head = data[7:135]
    serial, reserved, calib = struct.unpack_from("<IId", head, 0)
    channels = [list(struct.unpack_from("<ff", head, 16 + 8 * k)) for k in range(4)]
    const = list(struct.unpack_from("<ff", head, 48))
    matrix = list(struct.unpack_from("<9f", head, 56))
    if reserved != 0 or any(head[92:128]):
        fail("reserved header bytes are not zero")
    records = []
    n = (len(data) - 145) // 17
    for i in range(n):
        r = data[136 + 17 * i: 153 + 17 * i]
        if r[0:1] != b"N" or r[16:17] != b"\r":
            fail(f"record {i}: bad mark or terminator")
        words = list(struct.unpack_from("<7H", r, 2))
        acc = [(words[k] - channels[k][0]) * 2 * G / channels[k][1] for k in range(3)]
        records.append({"counter": r[1], "words": words, "acc": acc})
    end = 136 + 17 * n
    (zero,) = struct.unpack_from("<I", data, end)
    print(json.dumps({
        "size": len(data), "serial": serial, "calib": calib, "channels": channels, "const": const,
        "matrix": matrix, "records": records, "zero": zero, "time": list(data[end + 4: end + 9]),
    }))


if __name__ == "__main__":
    main()
