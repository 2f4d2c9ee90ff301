#!/usr/bin/env python3
"""Writes the seed inputs of tml_dov_fuzz: an inspection-system test file, an escalator
campaign file and an escalator sound file, each complete with its end record."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "dov")


def record(tag, payload):
    return b"<" + struct.pack("<I", len(payload)) + tag.encode() + b">" + payload


END = record("EndOfFile", b"")


def utf16(text):
    return text.encode("utf-16-le")


def digits(twelve):
    return bytes(int(c) for c in twelve)


def params():
    block = bytearray((i * 37 + 11) & 0xFF for i in range(1554))
    block[0] = 1                      # character set
    block[222:224] = b"\x00\x02"      # metric, standard 2
    block[224:228] = struct.pack("<i", 2)
    block[231:237] = bytes([0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F])
    block[237:243] = bytes([15, 6, 23, 1, 2, 21])
    block[248:252] = struct.pack(">f", 1.0)
    check = (~sum(block)) & 0xFFFF
    return bytes(block) + struct.pack("<H", check)


def project():
    rec = bytearray(72)
    rec[0:4] = struct.pack("<I", 0x12345678)
    rec[4:20] = bytes([31, 18, 26, 15, 3, 1]) + b"\xFF" * 10
    rec[20:36] = bytes([24, 6]) + b"\xFF" * 14
    rec[36:40] = struct.pack("<HH", 630, 100)
    rec[52:60] = struct.pack("<ff", 1.5, 30.0)
    return bytes(rec)


def tests():
    return b"".join(struct.pack("<Bii", k, 10 * k, 10 * k + 5) for k in (3, 0, 2, 6)) + b"\x01\x00"


def dov():
    out = record("Version", b"DOV V1.22\r\n") + record("TimeOffset", b"\x01")
    out += record("Parameters", params()) + record("DateTime", digits("240301101530"))
    out += record("ProjectData", project()) + record("TestData", tests())
    for tag in ("CompanyLine1", "ConductorLine1", "ConductorCertLine1", "WitnessLine1", "Comment"):
        out += record(tag, utf16(tag.lower()))
    out += record("ElevatorType", struct.pack("<i", 1)) + record("CampaignName", utf16("Campaign 7"))
    return out + END


def campaign():
    out = record("Version", b"V1.00\r\n") + record("DateTime", digits("230915143000"))
    for tag in ("CampaignName", "CompanyLine1", "Comment", "Manufacturer", "Model", "DateofConstruction"):
        out += record(tag, utf16(tag))
    return out + END


def sound():
    out = record("Version", b"V1.00\r\n") + record("DateTime", digits("230915143000"))
    out += record("CampaignName", utf16("c")) + record("RQDeviceSerial", utf16("123"))
    out += record("NoOfMeasPos", struct.pack("<i", 3)) + record("IndicatorK2A", struct.pack("<d", 2.5))
    for tag in ("PositionArray", "AmbientArray", "RQupArray", "ISO11205downArray", "RQCorrectionArray"):
        out += record(tag, struct.pack("<3d", 1.0, 2.0, 3.0))
    out += record("SoundLevelMethod", struct.pack("<i", 1))
    out += record("MeasurementUncertainty", struct.pack("<d", 1.5))
    return out + END


os.makedirs(HERE, exist_ok=True)
for name, data in (("projdata.tml", dov()), ("campaign.tml", campaign()), ("sound.tml", sound())):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
