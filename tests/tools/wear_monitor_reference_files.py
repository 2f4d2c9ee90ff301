#!/usr/bin/python3
"""Independent reference files of the wear monitor's and the ride analyser's TML files,
built byte by byte from the record tables with struct and numpy (no code of the program is
used).

Writes into tests/data/tml/wearmon/:
  *.TML          wear-monitor files (QV_*) in every firmware layout: plain samples before
                 and from 3.11, running XOR (5.1323), delta groups plain and packed
                 (5.1324), combined records of 13, 17, 97, 109 and 121 bytes; ride-analyser
                 files (GK_*)
  expected.json  per file: what loading it must give (decoded payloads as hex, values)

Record: '<', uint32 length (little-endian), tag, '>', payload; the file ends with
'<', length 0, "EndOfFile", '>'.

Run with Debian's python3:
  /usr/bin/python3 tests/tools/wear_monitor_reference_files.py tests/data/tml/wearmon
"""
import json
import os
import random
import struct
import sys

import numpy as np

OUT = sys.argv[1] if len(sys.argv) > 1 else "tests/data/tml/wearmon"
RNG = random.Random(20261214)
EXPECTED = {}

END = b"<" + struct.pack("<I", 0) + b"EndOfFile>"


def record(tag, payload):
    return b"<" + struct.pack("<I", len(payload)) + tag.encode("ascii") + b">" + payload


def f32(v):
    return float(np.float32(v))


# ---- sample series

def walk(count, bits, limit, start=None):
    """count values of `bits` bits whose steps are at most `limit` (modulo 2**bits)."""
    v = RNG.randrange(2 ** bits) if start is None else start
    out = [v]
    for _ in range(count - 1):
        v = (v + RNG.randint(-limit, limit)) % (2 ** bits)
        out.append(v)
    return out


def interleave(channels, size):
    out = bytearray()
    for i in range(len(channels[0])):
        for ch in channels:
            out += ch[i].to_bytes(size, "little")
    return bytes(out)


def step(old, new, bits):
    """Sign bit (1 = add) and magnitude of old -> new modulo 2**bits."""
    d = (new - old) % (2 ** bits)
    return (1, d) if d < 2 ** (bits - 1) else (0, 2 ** bits - d)


def width_of(magnitudes):
    top = max(magnitudes, default=0)
    w = 0
    while top >= 256 ** w:
        w += 1
    return w


# ---- codings (from the stream tables)

def xor_code(channels, size):
    """Stored value = true value XOR the channel's previous true value (0 before the first)."""
    coded = []
    for ch in channels:
        prev = 0
        out = []
        for v in ch:
            out.append(v ^ prev)
            prev = v
        coded.append(out)
    return interleave(coded, size)


def delta_interleaved(channels, bits, packed):
    """Starts, then groups of one sign mask per channel and 8 x (each channel's difference)."""
    n = len(channels)
    size = bits // 8
    groups = (len(channels[0]) - 1) // 8
    signs, mags = [], []
    for ch in channels:
        s, m = zip(*[step(ch[i], ch[i + 1], bits) for i in range(8 * groups)]) if groups else ((), ())
        signs.append(s)
        mags.append(m)
    widths = [width_of(m) for m in mags] if packed else [size] * n
    out = bytearray(bytes(widths) if packed else b"")
    for ch in channels:
        out += ch[0].to_bytes(size, "little")
    for g in range(groups):
        for c in range(n):
            out.append(sum(signs[c][8 * g + k] << k for k in range(8)))
        for k in range(8):
            for c in range(n):
                out += mags[c][8 * g + k].to_bytes(8, "little")[:widths[c]]
    return bytes(out)


def delta_sequential_xyz(channels, packed):
    """Channel by channel: start, then the channel's groups of sign mask and 8 differences."""
    groups = (len(channels[0]) - 1) // 8
    parts, widths = [], []
    for ch in channels:
        s, m = zip(*[step(ch[i], ch[i + 1], 16) for i in range(8 * groups)])
        w = width_of(m) if packed else 2
        widths.append(w)
        body = bytearray(ch[0].to_bytes(2, "little"))
        for g in range(groups):
            body.append(sum(s[8 * g + k] << k for k in range(8)))
            for k in range(8):
                body += m[8 * g + k].to_bytes(8, "little")[:w]
        parts.append(bytes(body))
    return (bytes(widths) if packed else b"") + b"".join(parts)


def traction_delta(groups, packed):
    """The extended traction stream and the entries it decodes to (float32 sums)."""
    factors = [np.float32(RNG.choice((0.5, 0.25, 1.5, -2.0))) for _ in range(3)]
    counter = walk(1 + 8 * groups, 32, 1000)
    starts = [RNG.randint(-2000, 2000) for _ in range(3)]
    diffs = [[RNG.randint(-300, 300) for _ in range(8 * groups)] for _ in range(3)]
    c_sign, c_mag = zip(*[step(counter[i], counter[i + 1], 32) for i in range(8 * groups)])
    widths = [width_of(c_mag)] + [width_of([abs(d) for d in diffs[c]]) for c in range(3)] if packed else [4] * 4
    out = bytearray(bytes(widths) if packed else b"")
    out += struct.pack("<fffI", *factors, counter[0])
    for c in range(3):
        out += struct.pack("<hxx", starts[c])
    for g in range(groups):
        out.append(sum(c_sign[8 * g + k] << k for k in range(8)))
        for c in range(3):
            out.append(sum((1 if diffs[c][8 * g + k] >= 0 else 0) << k for k in range(8)))
        for k in range(8):
            out += c_mag[8 * g + k].to_bytes(4, "little")[:widths[0]]
            for c in range(3):
                out += abs(diffs[c][8 * g + k]).to_bytes(4, "little")[:widths[c + 1]]
    values = [np.float32(factors[c]) * np.float32(starts[c]) for c in range(3)]
    decoded = bytearray(struct.pack("<Ifff", counter[0], *values))
    for i in range(8 * groups):
        for c in range(3):
            step_value = np.float32(factors[c]) * np.float32(abs(diffs[c][i]))
            values[c] = np.float32(values[c] + step_value) if diffs[c][i] >= 0 else np.float32(values[c] - step_value)
        decoded += struct.pack("<Ifff", counter[i + 1], *values)
    return bytes(out), bytes(decoded)


def traction_sign_delta(groups):
    """The sign-delta traction form: first entry, then groups of 4 sign bytes and 8 entries
    of magnitudes (uint32, 3 x float32); the entries it decodes to (float32 sums)."""
    counter = walk(1 + 8 * groups, 32, 5000)
    first = [np.float32(RNG.uniform(-50, 50)) for _ in range(3)]
    mags = [[np.float32(RNG.choice((0.5, 1.25, 3.0, 0.0078125))) for _ in range(8 * groups)] for _ in range(3)]
    signs = [[RNG.randint(0, 1) for _ in range(8 * groups)] for _ in range(3)]
    c_sign, c_mag = zip(*[step(counter[i], counter[i + 1], 32) for i in range(8 * groups)])
    out = bytearray(struct.pack("<Ifff", counter[0], *first))
    values = list(first)
    decoded = bytearray(out)
    for g in range(groups):
        out.append(sum(c_sign[8 * g + k] << k for k in range(8)))
        for c in range(3):
            out.append(sum(signs[c][8 * g + k] << k for k in range(8)))
        for k in range(8):
            i = 8 * g + k
            out += struct.pack("<Ifff", c_mag[i], mags[0][i], mags[1][i], mags[2][i])
            for c in range(3):
                values[c] = np.float32(values[c] + mags[c][i]) if signs[c][i] else np.float32(values[c] - mags[c][i])
            decoded += struct.pack("<Ifff", counter[i + 1], *values)
    return bytes(out), bytes(decoded)


def traction_entries(count):
    """Plain 16-byte entries (uint32, 3 x float32) and their four 32-bit words."""
    words = [walk(count, 32, 100000) for _ in range(4)]
    words[1:] = [[struct.unpack("<I", struct.pack("<f", RNG.uniform(-9, 9)))[0] for _ in range(count)] for _ in range(3)]
    return words


# ---- header records

def version(text):
    return record("QV_Version", text.encode("ascii"))


def header(version_text, extra=b""):
    return (version(version_text) + record("QV_Date", struct.pack("<I", 1718454600))
            + record("QV_Serial", b"QV-0815") + record("QV_SampleRate", struct.pack("<i", 250)) + extra)


def acc_values(raw, scale, count=None):
    """[sample, axis, m/s^2] for a few samples of interleaved uint16 X, Y, Z."""
    n = len(raw) // 6
    picks = sorted({0, 1, n // 2, n - 1}) if n else []
    out = []
    for i in picks:
        for a in range(3):
            v = struct.unpack_from("<H", raw, 6 * i + 2 * a)[0]
            out.append([i, a, (v - 32767.5) * scale / 65535.0])
    return out


def write(name, data, expected):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data + END)
    EXPECTED[name] = expected


def acc_series(count, limit=400):
    return [walk(count, 16, limit) for _ in range(3)]


# ---- wear-monitor files

def plain_file(name, version_text, scale):
    acc = acc_series(20)
    raw = interleave(acc, 2)
    weight = [RNG.randint(-30000, 30000) & 0xFFFF for _ in range(20)]
    distance = walk(20, 32, 70000)
    ports = [RNG.randrange(256) for _ in range(20)]
    ropes = [walk(20, 16, 900) for _ in range(4)]
    doors = [walk(20, 16, 900) for _ in range(4)]
    traction = traction_entries(5)
    door_factors = [0.5, 1.5, 2.0, 0.25]
    data = header(version_text,
                  record("QV_StartFloor", struct.pack("<i", 3)) + record("QV_StopFloor", struct.pack("<i", 7))
                  + record("QV_Load", struct.pack("<i", 420)) + record("QV_Reference", struct.pack("<i", 11))
                  + record("QV_RefValid", struct.pack("<i", 1)) + record("QV_CabinWeight", struct.pack("<i", 1350))
                  + record("Comment", "Fahrt 1 \u00e4".encode("utf-16-le"))
                  + record("QV_NumOfDoors", bytes([2])) + record("QV_NumOfRopes", bytes([4])))
    data += record("QV_RawData", raw)
    data += record("QV_WeightData", interleave([weight], 2))
    data += record("QV_StatusIO", bytes(ports))
    data += record("QV_DistanceFactorToMM", struct.pack("<d", 0.125))
    data += record("QV_DistanceData", interleave([distance], 4))
    data += record("QV_SingleRopeLoad", interleave(ropes, 2))
    data += record("QV_TractionData", interleave(traction, 4))
    data += record("QV_DoorCurrentFactor", struct.pack("<4f", *door_factors))
    data += record("QV_DoorCurrent", interleave(doors, 2))
    data += record("QV_VTSampleCnt", struct.pack("<5H", 1, 2, 3, 4, 65535))
    data += record("QV_VTIndices", struct.pack("<3h", -1, 0, 300))
    data += record("QV_ULTime", struct.pack("<3I", 7, 8, 9))  # never read
    write(name, data, {
        "version": f32(float(version_text.split("V")[-1])), "scaled": scale != 4.0,
        "date": "2024-06-15T12:30:00", "serial": "QV-0815", "sample_rate": 250, "comment": "Fahrt 1 \u00e4",
        "start_floor": 3, "stop_floor": 7, "load": 420, "reference": 11, "ref_valid": 1, "cabin_weight": 1350,
        "doors": 2, "rope_count": 4,
        "raw": raw.hex(), "acc": acc_values(raw, scale), "weight": interleave([weight], 2).hex(),
        "ports": bytes(ports).hex(), "port_size": 1, "distance": interleave([distance], 4).hex(),
        "distance_factor": 0.125, "ropes": interleave(ropes, 2).hex(), "traction": interleave(traction, 4).hex(),
        "traction_80": False, "door_current": interleave(doors, 2).hex(), "door_factors": door_factors,
        "vt_sample_cnt": [1, 2, 3, 4, 65535], "vt_indices": [-1, 0, 300], "ultime": None,
    })


def xor_file(name, version_text):
    acc = acc_series(17)
    weight = walk(9, 16, 3000)
    distance = walk(9, 32, 70000)
    ports = [RNG.randrange(256) for _ in range(9)]
    ropes = [walk(9, 16, 900) for _ in range(3)]
    doors = [walk(9, 16, 900) for _ in range(4)]
    traction = traction_entries(3)
    door = traction_entries(2)
    data = header(version_text, record("QV_NumOfRopes", bytes([3])))
    data += record("QV_RawData", xor_code(acc, 2))
    data += record("QV_WeightData", xor_code([weight], 2))
    data += record("QV_StatusIO", xor_code([ports], 1))
    data += record("QV_DistanceData", xor_code([distance], 4))
    data += record("QV_SingleRopeLoad", xor_code(ropes, 2))
    data += record("QV_DoorCurrent", xor_code(doors, 2))
    data += record("QV_TractionData", xor_code(traction, 4))
    data += record("QV_Door3ACXDataExt", xor_code(door, 4))
    write(name, data, {
        "version": f32(float(version_text.split("V")[-1])), "scaled": True, "rope_count": 3,
        "raw": interleave(acc, 2).hex(), "acc": acc_values(interleave(acc, 2), 39.2266),
        "weight": interleave([weight], 2).hex(), "ports": bytes(ports).hex(), "port_size": 1,
        "distance": interleave([distance], 4).hex(), "ropes": interleave(ropes, 2).hex(),
        "door_current": interleave(doors, 2).hex(), "traction": interleave(traction, 4).hex(),
        "door3": interleave(door, 4).hex(),
    })


def not_coded_file(name, version_text):
    """Just below the XOR firmware: samples as stored."""
    acc = acc_series(9)
    raw = interleave(acc, 2)
    data = header(version_text, record("QV_RawData", raw))
    write(name, data, {"version": f32(float(version_text.split("V")[-1])), "raw": raw.hex()})


def delta_file(name, raw_tag):
    """A 5.1324 file: the raw-data record in the form `raw_tag`, the other records in
    delta forms plain and packed."""
    packed = raw_tag.endswith("SQ")
    acc = acc_series(1 + 8 * 3, limit=300 if packed else 20000)
    if raw_tag.startswith("QV_RawDataExt"):
        raw_stream = delta_sequential_xyz(acc, packed)
    else:
        raw_stream = delta_interleaved(acc, 16, packed)
    weight = walk(1 + 8 * 2, 16, 200)
    distance = walk(1 + 8 * 4, 32, 100000)
    ports = walk(1 + 8 * 2, 32, 2 ** 20)
    ropes = [walk(1 + 8 * 2, 16, 255) for _ in range(5)]
    doors = [walk(1 + 8 * 2, 16, 3000) for _ in range(4)]
    sign_stream, sign_decoded = traction_sign_delta(2)
    door1_stream, door1_decoded = traction_delta(2, False)
    door2_stream, door2_decoded = traction_delta(3, True)
    ext = raw_tag.startswith("QV_RawDataExt")
    data = header("QV V5.1324", record("QV_NumOfRopes", bytes([5])))
    data += record(raw_tag, raw_stream)
    data += record("QV_WeightDataSQ", delta_interleaved([weight], 16, True))
    data += record("QV_DistanceDataSQ" if ext else "QV_DistanceData", delta_interleaved([distance], 32, ext))
    data += record("QV_StatusExtendedIOSQ" if ext else "QV_StatusExtendedIO", delta_interleaved([ports], 32, ext))
    data += record("QV_SingleRopeLoadSQ", delta_interleaved(ropes, 16, True))
    data += record("QV_DoorCurrent", delta_interleaved(doors, 16, False))
    if ext:
        ext_stream, ext_decoded = traction_delta(2, True)
        data += record("QV_TractionDataExtSQ", ext_stream)
        traction = ext_decoded
    else:
        data += record("QV_TractionData", sign_stream)
        traction = sign_decoded
    data += record("QV_DoorACXDataExt", door1_stream)
    data += record("QV_Door2ACXDataExtSQ", door2_stream)
    write(name, data, {
        "version": f32(5.1324), "scaled": True, "rope_count": 5,
        "raw": interleave(acc, 2).hex(), "acc": acc_values(interleave(acc, 2), 39.2266),
        "weight": interleave([weight], 2).hex(), "distance": interleave([distance], 4).hex(),
        "ports": interleave([ports], 4).hex(), "port_size": 4, "ropes": interleave(ropes, 2).hex(),
        "door_current": interleave(doors, 2).hex(), "traction": traction.hex(), "traction_80": False,
        "door1": door1_decoded.hex(), "door2": door2_decoded.hex(),
    })


def sign_delta_cut_file(name):
    """Sign-delta traction whose last group is cut short: only the whole groups decode."""
    stream, decoded = traction_sign_delta(3)
    stream = stream[:16 + 2 * 132 + 70]
    data = header("QV V5.1324", record("QV_TractionData", stream))
    write(name, data, {"traction": decoded[:16 + 2 * 128].hex()})


def combined_file(name, version_text, ropes12, count=11):
    v = f32(float(version_text.split("V")[-1]))
    has_time, has_traction, has_ropes = v >= f32(4.1226), v >= f32(5.132), v >= f32(5.1321)
    if ropes12:
        size, n_ropes = 121, 12
    else:
        size, n_ropes = 13 + 4 * has_time + 80 * has_traction + 12 * has_ropes, 6
    acc = acc_series(count)
    distance = walk(count, 32, 9000)
    load = walk(count, 16, 300)
    ports = [RNG.randrange(256) for _ in range(count)]
    times = walk(count, 32, 100)
    traction = [bytes(RNG.randrange(256) for _ in range(80)) for _ in range(count)]
    ropes = [walk(count, 16, 300) for _ in range(n_ropes)]
    body = bytearray()
    for i in range(count):
        sample = bytearray(size)
        sample[0:6] = struct.pack("<3H", acc[0][i], acc[1][i], acc[2][i])
        sample[6:10] = struct.pack("<I", distance[i])
        sample[10:12] = struct.pack("<H", load[i])
        sample[12] = ports[i]
        if ropes12 or has_time:
            sample[13:17] = struct.pack("<I", times[i])
        if ropes12 or has_traction:
            sample[17:97] = traction[i]
        if ropes12 or has_ropes:
            sample[97:97 + 2 * n_ropes] = b"".join(struct.pack("<H", ropes[r][i]) for r in range(n_ropes))
        body += sample
    body += bytes(size // 2)  # an incomplete last sample, not read
    tag = "QV_AccDistanceWeight12IO" if ropes12 else "QV_AccDistanceWeightIO"
    data = header(version_text, record(tag, bytes(body)))
    expected = {
        "version": v, "record_size": size, "samples": count,
        "raw": interleave(acc, 2).hex(), "distance": interleave([distance], 4).hex(),
        "weight": interleave([load], 2).hex(), "ports": bytes(ports).hex(), "port_size": 1,
        "ultime": interleave([times], 4).hex() if has_time else None,
        "traction": b"".join(traction).hex() if has_traction else None, "traction_80": has_traction,
        "ropes": interleave(ropes, 2).hex() if has_ropes else None,
        "rope_count": n_ropes if has_ropes else None,
    }
    write(name, data, expected)


# ---- ride-analyser files

def gk_file(name, with_doubles, offset_bytes):
    count = 12
    raw = [[RNG.randint(-4000, 4000) for _ in range(count)] for _ in range(3)]
    offsets = [RNG.randint(-300, 300) for _ in range(3)]
    factors = [16384, 8192, 4096]
    doubles = [RNG.uniform(-2, 2) for _ in range(3 * 9)]
    raw_bytes = b"".join(struct.pack("<3h", raw[0][i], raw[1][i], raw[2][i]) for i in range(count))
    offset_payload = struct.pack("<3h", *offsets)[:offset_bytes]
    used_offsets = [offsets[a] if offset_bytes >= 2 * (a + 1) else 0 for a in range(3)]
    data = (record("GK_Version", b"GK V1.23\r\n") + record("GK_AppVersion", b"GK AV2.5\r\n")
            + record("GK_Serial", b"GK-4711") + record("GK_Date", struct.pack("<I", 86400 * 365))
            + record("GK_SampleRate", struct.pack("<i", 500)) + record("GK_RawData", raw_bytes)
            + record("GK_ACCRaw", raw_bytes[:36]) + record("GK_OFFSET", offset_payload)
            + record("GK_FACTOR", struct.pack("<3i", *factors)) + record("GK_ProdDate", b"2021-11-02")
            + record("GK_CalibDate", b"2024/03/15") + record("GK_Speed", struct.pack("<d", 1.6))
            + record("GK_Distance", struct.pack("<d", 12.75)) + record("GK_A95const", struct.pack("<3d", 0.1, 0.2, 0.3))
            + record("GK_A95nonconst", struct.pack("<3d", 0.4, 0.5, 0.6)))
    for i, tag in enumerate(("GK_PeaksX", "GK_PeaksY", "GK_PeaksZconst", "GK_PeaksZnonconst", "GK_PeaksX10",
                             "GK_PeaksY10", "GK_PeaksZconst10", "GK_PeaksX10_75", "GK_PeaksY10_75",
                             "GK_PeaksZconst10_75")):
        data += record(tag, bytes(range(i, i + 16 * (i % 3 + 1))))
    data += (record("GK_SndData", struct.pack("<4f", 40.5, 41.0, 42.25, 39.0)) + record("GK_SndValues", struct.pack("<2f", 41.5, 42.25))
             + record("GK_CurrentLimitSet", struct.pack("<h", 2)) + record("GK_LimitNames", b"ISO;VDI")
             + record("GK_Limitresult", bytes(RNG.randrange(256) for _ in range(323)))
             + record("GK_LimitSet", struct.pack("<2d", 0.15, 0.25)) + record("GK_SW", struct.pack("<2I", 102, 7))
             + record("GK_HW", struct.pack("<I", 3)) + record("GK_Range", bytes([2]))
             + record("GK_ID", "Aufzug 3".encode("utf-16-le")) + record("GK_RealSampleRate", struct.pack("<d", 499.87))
             + record("Comment", "gemessen".encode("utf-16-le")))
    if with_doubles:
        data += record("GK_AccDoubles", struct.pack(f"<{len(doubles)}d", *doubles))
    values = []
    for i in (0, 5, count - 1):
        for a in range(3):
            if with_doubles and 3 * i + a < len(doubles):
                values.append([i, a, doubles[3 * i + a]])
            else:  # beyond the doubles: the raw sample, scaled
                values.append([i, a, (raw[a][i] - used_offsets[a]) * 19.6133 / factors[a]])
    write(name, data, {
        "version": f32(1.23), "app_version": f32(2.5), "serial": "GK-4711", "date": "1971-01-01T00:00:00",
        "sample_rate": 500, "samples": 9 if with_doubles else count, "values": values,
        "offsets": used_offsets, "factors": factors, "prod_date": "2021-11-02", "calib_date": "2024-03-15",
        "speed": 1.6, "distance": 12.75, "peak_counts": [i % 3 + 1 for i in range(10)], "limit_set": 2,
        "limit_result_valid": True, "sw": [102, 7], "range": 2, "id": "Aufzug 3", "real_rate": 499.87,
        "comment": "gemessen",
    })


def main():
    os.makedirs(OUT, exist_ok=True)
    plain_file("QV_310.TML", "QV V3.10", 4.0)
    plain_file("QV_311.TML", "QV V3.11", 39.2266)
    not_coded_file("QV_513229.TML", "QV V5.13229")
    xor_file("QV_51323.TML", "QV V5.1323")
    xor_file("QV_513235.TML", "QV V5.13235")
    for name, tag in (("QV_D_RAW.TML", "QV_RawData"), ("QV_D_RAWSQ.TML", "QV_RawDataSQ"),
                      ("QV_D_EXT.TML", "QV_RawDataExt"), ("QV_D_EXTSQ.TML", "QV_RawDataExtSQ")):
        delta_file(name, tag)
    sign_delta_cut_file("QV_D_CUT.TML")
    combined_file("QV_C_41225.TML", "QV V4.1225", False)
    combined_file("QV_C_41226.TML", "QV V4.1226", False)
    combined_file("QV_C_5132.TML", "QV V5.132", False)
    combined_file("QV_C_51321.TML", "QV V5.1321", False)
    combined_file("QV_C_51324.TML", "QV V5.1324", False)
    combined_file("QV_C12_40.TML", "QV V4.00", True)
    combined_file("QV_C12_51321.TML", "QV V5.1321", True)
    gk_file("GK_RAW.TML", False, 4)
    gk_file("GK_DOUBLES.TML", True, 6)
    with open(os.path.join(OUT, "expected.json"), "w") as f:
        json.dump(EXPECTED, f, indent=1, sort_keys=True)
        f.write("\n")


main()
