#!/usr/bin/python3
"""Independent reference files of the load device's TML file family, built byte by byte
from the record tables with struct (no code of the program is used).

Writes into tests/data/tml/tav/:
  *.TML         one file per class of the family, continuous recordings in each sample layout
  expected.txt  lines "<file> <key> <value>": what loading each file must give

Record: '<', uint32 length (little-endian), tag, '>', payload; the file ends with
'<', length 0, "EndOfFile", '>'.

Run with Debian's python3:
  /usr/bin/python3 tests/tools/tav_reference_files.py tests/data/tml/tav
"""
import datetime
import os
import struct
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else "tests/data/tml/tav"
expected = []


def record(tag, payload):
    return b"<" + struct.pack("<I", len(payload)) + tag.encode("ascii") + b">" + payload


END = b"<" + struct.pack("<I", 0) + b"EndOfFile>"
NADR = b"<" + struct.pack("<I", 0) + b"NADR>"


def f32(v):
    """The value as the device's single-precision number."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def expect(name, key, value):
    expected.append(f"{name} {key} {value}")


# ---- header records

def version(text):
    return record("Version", text.encode("ascii"))


def date_time(dt):
    digits = []
    for v in (dt.year - 2000, dt.month, dt.day, dt.hour, dt.minute, dt.second):
        digits += [v // 10, v % 10]
    return record("DateTime", bytes(digits))


def parameters(char_table, flags, serial, calib, production):
    block = bytearray(286)
    for i in range(286):
        block[i] = (i * 11 + 5) & 0xFF  # a pattern in the bytes nobody reads
    block[0] = char_table
    block[248:252] = struct.pack("<I", flags)
    block[255:261] = serial
    block[261:264] = bytes([calib.day, calib.month, calib.year - 2000])
    block[264:267] = bytes([production.day, production.month, production.year - 2000])
    checksum = sum(block) & 0xFFFF
    return record("Parameters", bytes(block) + struct.pack("<H", checksum))


def sensor_table(entries):
    """entries: twelve dicts (serial, calib date, type, active, flag, value) or None."""
    out = b""
    for e in entries:
        if e is None:
            out += bytes(16)
            continue
        out += (e["serial"] + bytes([e["calib"].day, e["calib"].month, e["calib"].year - 2000, 0x33,
                                     e["type"], e["active"], e["flag"], 0x00])
                + struct.pack(">h", e["value"]))
    assert len(out) == 192
    return record("Sensordata", out)


def utf16(text):
    return text.encode("utf-16-le")


def serial_text(six):
    digits = "".join(f"{b:02X}" for b in six)
    return digits[:4] + " " + digits[4:]


TYPE_NAMES = {1: "QJX1", 2: "QJX2", 3: "QJX-XL", 4: "QJX-XL", 5: "QJX-Belt", 6: "QJ(X)2000", 7: "QJ1",
              8: "CKL1", 9: "CKL1_Input"}
RATIOS = {0: 1.0, 1: 2.0, 2: 4.0, 3: 10.0, 4: 2.0, 5: 3.0}

DEVICE_SERIAL = bytes([0x00, 0x11, 0x22, 0x33, 0x44, 0x55])
CALIB = datetime.date(2024, 5, 17)
PRODUCED = datetime.date(2018, 9, 3)
WHEN = datetime.datetime(2025, 11, 30, 8, 15, 42)


def sensors():
    entries = []
    for ch in range(12):
        if ch in (0, 1, 5, 11):
            entries.append({"serial": bytes([0x01, 0x02, 0xA0 + ch, 0x10, 0x20, ch]),
                            "calib": datetime.date(2023, 1 + ch, 10 + ch), "type": 1 + ch % 9,
                            "active": 1, "flag": 0 if ch == 5 else 1, "value": -300 * (ch + 1)})
        else:
            entries.append(None)
    return entries


def header(name, vtext, vnumber, pv12=False, marker=False, flags=0x80, suspension=3):
    ents = sensors()
    data = (version(vtext) + (NADR if marker else b"") +
            record("ID_Index", utf16("LIFT 12".ljust(16))) +
            parameters(1, flags, DEVICE_SERIAL, CALIB, PRODUCED) +
            record("Suspension", bytes([suspension])) +
            sensor_table(ents) + date_time(WHEN))
    expect(name, "version", f"{vnumber:.2f}")
    expect(name, "pv12", int(pv12))
    expect(name, "id", "LIFT_12")
    expect(name, "date", WHEN.strftime("%Y-%m-%dT%H:%M:%S"))
    expect(name, "ratio", RATIOS[suspension])
    expect(name, "serial", serial_text(DEVICE_SERIAL).replace(" ", "_"))
    expect(name, "calib", CALIB.isoformat())
    active = [ch for ch, e in enumerate(ents) if e is not None and e["active"]]
    expect(name, "sensor_count", len(active))
    for ch, e in enumerate(ents):
        if e is not None:
            expect(name, f"sensor_serial_{ch}", serial_text(e["serial"]).replace(" ", "_"))
            expect(name, f"sensor_type_{ch}", TYPE_NAMES[e["type"]])
            expect(name, f"sensor_value_{ch}", e["value"])
    # The sensor list: the device, then every entry with both flags set.
    period = 730 if flags & 0x80 else 365
    listed = [serial_text(DEVICE_SERIAL)] + [serial_text(e["serial"]) for e in ents
                                            if e is not None and e["active"] and e["flag"]]
    expect(name, "list", ",".join(s.replace(" ", "") for s in listed))
    expect(name, "period", period)
    return data


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---- the four files of single measurements

name = "SINGLE.TML"
weights = [480 + 7 * i for i in range(12)]
write(name, header(name, "TAV V3.67\r\n", 3.67) +
      record("Singleweights", struct.pack("<12h", *weights)) + record("Comment", utf16("Probe 1")) + END)
for i, w in enumerate(weights):
    expect(name, f"weight_{i}", w)
expect(name, "total", sum(weights))
expect(name, "comment", "Probe_1")

name = "ADJUST.TML"
before = [300 + 50 * i for i in range(12)]
after = [560 - 3 * i for i in range(12)]
write(name, header(name, "TAV V3.50\r\n", 3.50, flags=0) +
      record("SingleweightsB", struct.pack("<12h", *before)) +
      record("SingleweightsA", struct.pack("<12h", *after)) +
      record("LifeTimeDiff", struct.pack("<h", -25)) + END)
expect(name, "before_total", sum(before))
expect(name, "after_total", sum(after))
expect(name, "after_3", after[3])
expect(name, "lifetime", -2.5)

name = "BALANCE.TML"
write(name, header(name, "TAV V3.67\r\n", 3.67, suspension=4) +
      record("CarWeight", struct.pack("<h", 750)) + record("CounterWeight", struct.pack("<h", 1100)) +
      record("RatedLoad", struct.pack("<h", 630)) + record("WeightBalance", struct.pack(">H", 500)) +
      record("Traction", bytes([0x07]) + struct.pack("<h", 3) + bytes([1]) + struct.pack("<h", 2)) + END)
expect(name, "car", 750)
expect(name, "counter", 1100)
expect(name, "rated", 630)
expect(name, "balance", 500)
expect(name, "traction", "3/2/1")

name = "COMBPLAT.TML"
write(name, header(name, "TAV V3.67\r\n", 3.67, suspension=0) +
      record("Combplate", struct.pack("<hBB", -120, 1, 2)) + END)
expect(name, "comb", "-120/1/2")


# ---- continuous recordings

def layout_and_rate(v, pv12, single):
    """The layout by the device version (float) and the two flags, and the sample rate."""
    v = f32(v)
    if v >= f32(3.34) or pv12:
        return ("C" if single else "A"), (1000.0 if single else 100.0)
    lay = "B" if (v > 0.41 and v < f32(3.139)) else "A"
    rate = 1000.0 if (v > f32(3.13) or v <= 0.41) else 100.0
    return lay, rate


def sample(j, ch):
    return ((j * 37 + ch * 1000) % 20000) - 10000


def continuous(name, vtext, vnumber, pv12, single, count):
    lay, rate = layout_and_rate(vnumber, pv12, single)
    out = b""
    for j in range(count):
        if lay == "A":
            out += struct.pack("<I", j + 7) + struct.pack("<12h", *[sample(j, c) for c in range(12)]) + b"\x10"
        elif lay == "B":
            out += struct.pack("<12h", *[sample(j, c) for c in range(12)])
        else:
            out += struct.pack("<I", j) + struct.pack("<h", sample(j, 0)) + b"\x10"
    out += b"\x55" * 5  # a partial record behind the last one is not counted
    write(name, header(name, vtext, vnumber, pv12=pv12, marker=single) + record("Measurement", out) + END)
    expect(name, "layout", lay)
    expect(name, "rate", rate)
    expect(name, "samples", count)
    for j in sorted({0, 1, count // 2, count - 1}):
        for c in range(12):
            expect(name, f"value_{j}_{c}", sample(j, c) if (lay != "C" or c == 0) else 0)


continuous("MEAS313.TML", "TAV V3.13\r\n", 3.13, False, False, 120)
continuous("MEAS314.TML", "TAV V3.14\r\n", 3.14, False, False, 90)
continuous("MEAS367S.TML", "TAV V3.67\r\n", 3.67, False, True, 400)
continuous("MEAS367.TML", "TAV V3.67\r\n", 3.67, False, False, 60)
continuous("MEASPV12.TML", "PV12V1.05\r\n", 1.05, True, False, 70)
continuous("MEAS040.TML", "TAV V0.40\r\n", 0.40, False, False, 30)

with open(os.path.join(OUT, "expected.txt"), "w") as f:
    f.write("\n".join(expected) + "\n")
