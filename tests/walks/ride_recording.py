"""A lift ride as the acceleration device keeps it in its folder "TML", with known kinematics:
at rest, up by HEIGHT with the jerk, acceleration and speed below, at rest, down again, at
rest. Written byte by byte from the file's record layout (no code of the program is used):
'<', uint32 length (little-endian), tag, '>', data; records "Version", "Parameters" (the
189-byte parameter block and its 16-bit byte sum), "DateTime" (digits yyMMddHHmmss),
"ID_Index" (16 UTF-16 characters), "Measurement" (one 24-byte record a millisecond: 'S',
int32 index, three uint16 channels, six uint16 samples of the fast channel, an end byte),
then the end record.
"""

import math
import random
import struct

RATE = 1000           # records a second
G = 9.80665
JERK = 1.0            # m/s^3
ACCELERATION = 0.8    # m/s^2, the travel's most
SPEED = 1.6           # m/s, the travel's most
HEIGHT = 10.0         # m, each travel
REST = 3.0            # s, before, between and after the travels
ZERO = 32768          # counts at 0 g
GAIN = 6553           # counts per 2 g
RIDE_ID = "WALK RIDE"


def _record(tag, data):
    return b"<" + struct.pack("<I", len(data)) + tag.encode("ascii") + b">" + data


def _segments():
    """(duration, jerk) pieces of the ride."""
    tj = ACCELERATION / JERK
    ta = (SPEED - ACCELERATION * ACCELERATION / JERK) / ACCELERATION
    accel_distance = SPEED * (2 * tj + ta) / 2
    cruise = (HEIGHT - 2 * accel_distance) / SPEED
    travel = [(tj, JERK), (ta, 0.0), (tj, -JERK), (cruise, 0.0), (tj, -JERK), (ta, 0.0), (tj, JERK)]
    return ([(REST, 0.0)] + travel + [(REST, 0.0)] + [(d, -j) for d, j in travel] + [(REST, 0.0)])


def vertical_accelerations():
    """The ride's vertical acceleration (without gravity), one value a record."""
    values = []
    a = 0.0
    for duration, jerk in _segments():
        count = int(round(duration * RATE))
        for i in range(count):
            values.append(a + jerk * i / RATE)
        a += jerk * count / RATE
    return values


def _counts(acceleration):
    return max(0, min(65535, int(round(ZERO + acceleration * GAIN / (2.0 * G)))))


def _parameter_block():
    block = bytearray(189)
    struct.pack_into("<4H", block, 0, ZERO, ZERO, ZERO, ZERO)
    struct.pack_into("<4H", block, 8, GAIN, GAIN, GAIN, GAIN)
    struct.pack_into("<9f", block, 16, 1, 0, 0, 0, 1, 0, 0, 0, 1)
    struct.pack_into("<h", block, 64, 0x7)                 # channels X, Y, Z
    block[67:73] = bytes([0x00, 0x36, 0x01, 0x00, 0x12, 0x34])  # serial
    block[73:76] = bytes([15, 3, 26])                      # calibrated 15 March 2026
    block[76:79] = bytes([2, 1, 21])                       # made 2 January 2021
    block[79:83] = bytes([2, 2, 2, 8])                     # ranges in g
    return bytes(block) + struct.pack("<H", sum(block) & 0xFFFF)


def ride_bytes(date_time="260310091500"):
    """The whole file."""
    noise = random.Random(4242)
    samples = bytearray()
    for index, a in enumerate(vertical_accelerations()):
        t = index / RATE
        x = 0.03 + 0.05 * math.sin(2 * math.pi * 3.1 * t) + 0.02 * (noise.random() - 0.5)
        y = -0.02 + 0.04 * math.sin(2 * math.pi * 5.3 * t + 0.4) + 0.02 * (noise.random() - 0.5)
        z = G + 0.02 + a + 0.02 * (noise.random() - 0.5)
        fast = _counts(z)
        samples += b"S" + struct.pack("<i3H6H", index, _counts(x), _counts(y), _counts(z), *([fast] * 6)) + b"\x13"
    identity = RIDE_ID.ljust(16)[:16].encode("utf-16-le")
    return (_record("Version", b"VR3 V2.42\r\n") + _record("Parameters", _parameter_block()) +
            _record("DateTime", bytes(int(c) for c in date_time)) + _record("ID_Index", identity) +
            _record("Measurement", bytes(samples)) + b"<" + struct.pack("<I", 0) + b"EndOfFile>")


def write_ride(path, date_time="260310091500"):
    data = ride_bytes(date_time)
    with open(path, "wb") as ride:
        ride.write(data)
    return data
