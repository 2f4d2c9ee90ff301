#!/usr/bin/env python3
"""Writes the device blocks that files converted from the older inspection program carry,
for the byte-for-byte test of the conversion. Independent of the program's code: the blocks
are laid out here from their description with Python's struct. Run from the repository
root; the output lands in tests/data/nadr/older_conversion_blocks.txt, one
"<name> <hex payload>" per line.

The fixture measurement: load calibration "12.03.07", sensor number "1A2B", acceleration
calibration "1/2/05", rope sensor type 2.
"""
import os
import struct

OUT = os.path.join("tests", "data", "nadr", "older_conversion_blocks.txt")
SETTING = bytes([0x32, 0x17, 0x43, 0x00, 0x1C])


def load_parameters(day, month, year):
    b = bytearray(286)
    b[0:3] = bytes([0x00, 0x05, 0x01])
    b[3:27] = struct.pack("<H", 0xECEB) * 12
    b[28:248] = SETTING * 44
    b[252:255] = bytes([0x00, 0x01, 0x07])
    b[255:261] = bytes([0x00, 0x05, 0, 0, 0, 0])
    b[261:264] = bytes([day, month, year])
    b[264:267] = bytes([1, 1, 1])
    return bytes(b) + struct.pack("<H", sum(b) & 0xFFFF)


def sensor_data(serial_high, factor, type_code):
    rope = bytes([0x00, serial_high, 0, 0, 0, 0, 1, 1, 1, factor, type_code, 1, 1, 0, 0, 0])
    spare = bytes([0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0])
    return rope * 10 + spare * 2


def accel_parameters(serial, day, month, year):
    b = bytearray()
    b += struct.pack("<4H", *[32767] * 4)
    b += struct.pack("<4H", *[4400] * 4)
    b += struct.pack("<9f", 1, 0, 0, 0, 1, 0, 0, 0, 1)
    b += bytes(12)                       # 52..63
    b += bytes([0x08, 0x02, 7])          # 64..66
    b += bytes(serial)                   # 67..72
    b += bytes([day, month, year])       # 73..75
    b += bytes([1, 1, 1])                # 76..78 production date
    b += bytes([0x02, 0x02, 0x02, 0x0C])  # 79..82
    b += struct.pack("<4H", 333, 333, 333, 2000)  # 83..90 channel rates
    b += bytes([1])                      # 91 the older model
    b += bytes(97)                       # 92..188
    assert len(b) == 189
    return bytes(b) + struct.pack("<H", sum(b) & 0xFFFF)


def control_unit_parameters():
    b = bytearray(1554)
    b[0:2] = bytes([0x00, 0x01])
    b[2:222] = SETTING * 44
    b[222:248] = bytes([0x00, 0x01, 0, 0, 0, 0, 0x00, 0x00, 0x07, 0x01, 0x03, 0, 0, 0, 0x00, 0x01, 0x01, 0x01,
                        0x01, 0x01, 0x01, 0x01, 0x01, 0, 0, 0])
    b[528] = 0x04
    return bytes(b) + struct.pack("<H", ~sum(b) & 0xFFFF)


def main():
    blocks = {
        "load_parameters": load_parameters(12, 3, 7),
        "sensor_data_type2": sensor_data(0x35, 1, 4),
        "sensor_data_type0": sensor_data(0x07, 4, 1),
        "accel_parameters": accel_parameters([0, 0, 0, 0, 0x1A, 0x2B], 2, 1, 5),
        "control_unit_parameters": control_unit_parameters(),
    }
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        for name, data in blocks.items():
            f.write(f"{name} {data.hex()}\n")


if __name__ == "__main__":
    main()
