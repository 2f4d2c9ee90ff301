#!/usr/bin/env python3
"""Project archives as other ZIP writers make them, and as readers may take them differently.

    windows_zip_archives.py KIND ARCHIVE DATAFILE

writes ARCHIVE, a project archive whose "JORPATAD.DAT" holds the bytes of DATAFILE, in the
form KIND:

    unicode-path        "Load/Prüfung.TML" as Info-ZIP for Windows and WinZip store it: the name
                        in code page 437 without the UTF-8 flag, the UTF-8 name in an Info-ZIP
                        Unicode Path extra field (0x7075) that carries the CRC of the stored name
    unicode-path-other  the same, but the Unicode Path field names another file
                        ("Load/Andere.TML"), its CRC that of the stored name
    unicode-path-stale  the same, but the field's CRC is not that of the stored name (a tool
                        renamed the entry and kept the field)
    method              two directories, the last in the file (which Python reads) stating
                        "/Load/a.TML" stored, the first (behind an end record whose comment holds
                        the other directory; the ZIP library reads it) and the local header
                        (which unzip follows) stating it deflated; names, sizes and offsets
                        agree: the packed bytes are a deflate stream as long as what it unpacks to
    local-method        one directory stating "/Load/a.TML" stored, its local header (which unzip
                        follows) stating it deflated, the packed bytes as in "method"
    folder-bit          "/Load/notes.TML" without a trailing "/", 400 bytes, its external
                        attributes carrying the MS-DOS folder bit
    folder-with-data    "/Load/" with a trailing "/", holding 400 bytes
    end-offset          the central directory at byte 0x06054B50, so that the end record's
                        offset field holds the end record's signature; the bytes in front of
                        the entries are a hole of the file, which takes no disk space
    lzma                Python's zipfile with LZMA
"""
import struct
import sys
import zipfile
import zlib

DOS_DATE = (2025 - 1980) << 9 | 1 << 5 | 1
FOLDER_ATTRIBUTE = 0x10


class Entry:
    def __init__(self, name, data=b"", method=0, packed=None, extra=b"", attributes=0, flags=0, made_by=0x0B14,
                 crc=None, size=None, local_method=None):
        self.name = name
        self.data = data
        self.method = method
        self.packed = data if packed is None else packed
        self.extra = extra
        self.attributes = attributes
        self.flags = flags
        self.made_by = made_by  # NTFS, 2.0, as Info-ZIP for Windows writes it
        self.crc = zlib.crc32(data) if crc is None else crc
        self.size = len(data) if size is None else size
        self.offset = 0
        self.local_method = method if local_method is None else local_method


def local_header(entry):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, entry.flags, entry.local_method, 0, DOS_DATE, entry.crc,
                       len(entry.packed), entry.size, len(entry.name), len(entry.extra)) + entry.name + entry.extra


def central_header(entry):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, entry.made_by, 20, entry.flags, entry.method, 0, DOS_DATE,
                       entry.crc, len(entry.packed), entry.size, len(entry.name), len(entry.extra), 0, 0, 0,
                       entry.attributes, entry.offset) + entry.name + entry.extra


def end_record(count, size, offset, comment_size=0):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, comment_size)


def write_entries(out, entries, start=0):
    """The local headers and data from `start` on; the offsets are set."""
    out.seek(start)
    for entry in entries:
        entry.offset = out.tell()
        out.write(local_header(entry) + entry.packed)
    return out.tell()


def directory(entries):
    return b"".join(central_header(entry) for entry in entries)


def plain(path, entries, start=0):
    with open(path, "wb") as out:
        at = write_entries(out, entries, start)
        central = directory(entries)
        out.write(central + end_record(len(entries), len(central), at))


def unicode_path_field(utf8_name, crc_of):
    body = struct.pack("<BI", 1, zlib.crc32(crc_of)) + utf8_name
    return struct.pack("<HH", 0x7075, len(body)) + body


def data_entry(data_file):
    return Entry(b"JORPATAD.DAT", data_file)


def unicode_path(path, data_file, listed, crc_of=None):
    raw = "Load/Prüfung.TML".encode("cp437")
    field = unicode_path_field(listed.encode("utf-8"), raw if crc_of is None else crc_of)
    plain(path, [data_entry(data_file), Entry(b"Load/", attributes=FOLDER_ATTRIBUTE),
                 Entry(raw, b"a load recording", extra=field)])


def deflate_as_long_as(data):
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    return raw.compress(data) + raw.flush()


def same_length_deflate():
    """Bytes whose raw deflate stream is exactly as long as they are."""
    seed, noise = 1, bytearray()
    for _ in range(300):  # bytes that deflate cannot shrink, then a run of zeros that it can
        seed = (seed * 1664525 + 1013904223) % (1 << 32)
        noise.append(seed >> 24)
    noise = bytes(noise)
    for run in range(64):
        data = noise + b"\x00" * run
        packed = deflate_as_long_as(data)
        if len(packed) == len(data):
            return data, packed
    raise SystemExit("no deflate stream of the same length found")


def two_methods(path, data_file):
    unpacked, packed = same_length_deflate()
    first = data_entry(data_file)
    # The local header says deflated, as the first directory does.
    deflated = Entry(b"/Load/a.TML", unpacked, method=8, packed=packed)
    stored = Entry(b"/Load/a.TML", packed, method=0)
    with open(path, "wb") as out:
        at = write_entries(out, [first, deflated])
        stored.offset = deflated.offset
        earlier = directory([first, deflated])
        later = directory([first, stored])
        # The earlier directory's end record carries the later directory and its end record as
        # its comment.
        tail = later + end_record(2, len(later), at + len(earlier) + 22)
        out.write(earlier + end_record(2, len(earlier), at, len(tail)) + tail)


def main():
    kind, path, data_path = sys.argv[1:4]
    with open(data_path, "rb") as source:
        data_file = source.read()
    if kind == "unicode-path":
        unicode_path(path, data_file, "Load/Prüfung.TML")
    elif kind == "unicode-path-other":
        unicode_path(path, data_file, "Load/Andere.TML")
    elif kind == "unicode-path-stale":
        unicode_path(path, data_file, "Load/Prüfung.TML", crc_of=b"Load/Pruefung.TML")
    elif kind == "method":
        two_methods(path, data_file)
    elif kind == "local-method":
        packed = same_length_deflate()[1]
        plain(path, [data_entry(data_file), Entry(b"/Load/a.TML", packed, method=0, local_method=8)])
    elif kind == "folder-bit":
        plain(path, [Entry(b"/JORPATAD.DAT", data_file), Entry(b"/Load/", attributes=FOLDER_ATTRIBUTE),
                     Entry(b"/Load/notes.TML", bytes(range(200)) * 2, attributes=FOLDER_ATTRIBUTE)])
    elif kind == "folder-with-data":
        plain(path, [Entry(b"/JORPATAD.DAT", data_file), Entry(b"/Load/", bytes(range(200)) * 2,
                                                               attributes=FOLDER_ATTRIBUTE)])
    elif kind == "end-offset":
        entries = [Entry(b"/JORPATAD.DAT", data_file), Entry(b"/Load/a.TML", b"a load recording")]
        length = sum(30 + len(e.name) + len(e.packed) for e in entries)
        plain(path, entries, start=0x06054B50 - length)
    elif kind == "lzma":
        with zipfile.ZipFile(path, "w", zipfile.ZIP_LZMA) as archive:
            archive.writestr("JORPATAD.DAT", data_file)
            archive.writestr("Load/a.TML", b"a load recording " * 20)
    else:
        raise SystemExit(f"unknown kind {kind}")


if __name__ == "__main__":
    main()
