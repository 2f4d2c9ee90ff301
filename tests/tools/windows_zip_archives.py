#!/usr/bin/env python3
"""Project archives as other ZIP writers make them, and as readers may take them differently.

    windows_zip_archives.py DATAFILE FOLDER KIND...

writes FOLDER/KIND.cpf for each KIND, a project archive whose "JORPATAD.DAT" holds the bytes of
DATAFILE, in the form KIND:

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
    local-method-end-in-data  the same, and "/Load/end.bin" holding a directory of the entries
                        before it and an end record naming that: the ZIP library then finds two
                        directories, holds every local header against them and refuses the whole
                        archive for the one that disagrees
    folder-bit          "/Load/notes.TML" without a trailing "/", 400 bytes, its external
                        attributes carrying the MS-DOS folder bit
    folder-with-data    "/Load/" with a trailing "/", holding 400 bytes
    end-offset          the central directory at byte 0x06054B50, so that the end record's
                        offset field holds the end record's signature; the bytes in front of
                        the entries are a hole of the file, which takes no disk space
    lzma                Python's zipfile with LZMA

Archives whose local header and directory disagree ("/Load/a.TML", stored), which unzip reads
by the local header and Python and the ZIP library by the directory:

    local-size          the directory states 100 bytes and their CRC, the local header all 3,963
                        bytes that follow it and their CRC
    local-size-zip64    the same, the local header's figures in its zip64 extra field
    local-zip64-short   the directory states the 4,108 bytes that follow, the local header's zip64
                        extra field 5
    local-crc           the local header states another CRC
    local-name          the local header names "/Load/b.TML"
    local-flags         the local header flags the name as UTF-8, the directory does not

Entries whose Unicode Path field the readers take differently, or all alike:

    unicode-path-twice  "Load/a.TML" with two Unicode Path fields carrying its CRC: the first
                        names it, the second "../../evil11.TML"
    unicode-path-nul    "Load/a.TML" whose Unicode Path field names "Load/a.TML", a NUL byte and
                        "/../../evil.TML"
    unicode-path-not-utf8  "Load/a.TML" whose Unicode Path field carries its CRC and a name that is
                        no UTF-8 (unzip lists the field's bytes, the others the stored name)
    unicode-path-stale-ascii  "Load/a.TML" whose Unicode Path field carries the CRC of another
                        name (the readers list "Load/a.TML")
    unicode-path-empty  "Load/a.TML" whose Unicode Path field carries its CRC and no name

    unicode-path-v0-same  "Load/a.TML" whose Unicode Path field of version 0 names it (unzip takes a
                        field of version 0 or 1, Python and the ZIP library only one of version 1)
    unicode-path-v0-data-file  "Load/x.DAT", another data file, whose Unicode Path field of version 0
                        names "JORPATAD.DAT": unzip writes it over the archive's own data file
    unicode-path-v0-overwrite  "Load/x.TML" whose field of version 0 names "Load/b.TML", an entry
                        before it: unzip writes it over that one
    unicode-path-v0-outside  "Load/x.TML" whose field of version 0 names "../../evilU24.TML"
    unicode-path-overlong  "Load/a.TML" whose Unicode Path field states more bytes than the extra
                        data holds (the ZIP library refuses the whole archive)

Names that unzip writes otherwise than Python and the ZIP library list them: unzip leaves the
control characters and the byte 0xFF out of the names it writes, and ";" with digits at the end
of a file's name (a VMS version number). Each holds "/Load/a.TML" ("one") and beside it the
name that unzip writes as "/Load/a.TML" too ("two"):

    control-del, control-cr, control-lf, control-tab, control-esc
                        "/Load/a<DEL>.TML" and so on
    control-esc-utf8, control-bel-utf8
                        "/Load/a<ESC>.TML" or "/Load/a<BEL>.TML" flagged as UTF-8 (the ZIP library
                        refuses the whole archive)
    byte-ff             "/Load/a<0xFF>.TML"
    version-suffix      "/Load/a.TML;1"

Entries the ZIP library refuses with the whole archive:

    not-utf8-flagged    "/Load/M<0xFC>ller.TML" flagged as UTF-8, which it is not (Python refuses
                        the whole archive too; unzip writes the bytes)
    zip64-missing       "/Load/a.TML" whose directory entry states its sizes at their 32-bit
                        maximum without the zip64 extra field that holds them
    zip64-lying         "/Load/a.TML" whose zip64 extra field places its local header 7 bytes
                        into its own data, where no local header begins

Encrypted entries:

    encrypted           "/Load/a.TML" flagged as encrypted with the traditional PKWARE cipher
    encrypted-aes       "/Load/a.TML" encrypted with AES as WinZip writes it (method 99)
    aes-without-field   "/Load/a.TML" of method 99 without the AES extra field that names how it
                        is packed (the ZIP library refuses the whole archive)
"""
import os
import struct
import sys
import zipfile
import zlib

DOS_DATE = (2025 - 1980) << 9 | 1 << 5 | 1
FOLDER_ATTRIBUTE = 0x10


class Entry:
    """One entry; `local` gives what its local header states otherwise than the directory (name,
    flags, crc, size, packed_size, extra)."""

    def __init__(self, name, data=b"", method=0, packed=None, extra=b"", attributes=0, flags=0, made_by=0x0B14,
                 crc=None, size=None, local_method=None, packed_size=None, local=None):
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
        self.packed_size = len(self.packed) if packed_size is None else packed_size
        self.offset = 0
        self.local_method = method if local_method is None else local_method
        self.local = {"name": name, "flags": flags, "crc": self.crc, "size": self.size, "packed_size": self.packed_size,
                      "extra": extra}
        self.local.update(local or {})


def local_header(entry):
    local = entry.local
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, local["flags"], entry.local_method, 0, DOS_DATE, local["crc"],
                       local["packed_size"], local["size"], len(local["name"]),
                       len(local["extra"])) + local["name"] + local["extra"]


def central_header(entry):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, entry.made_by, 20, entry.flags, entry.method, 0, DOS_DATE,
                       entry.crc, entry.packed_size, entry.size, len(entry.name), len(entry.extra), 0, 0, 0,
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


def unicode_path_field(utf8_name, crc_of, version=1):
    body = struct.pack("<BI", version, zlib.crc32(crc_of)) + utf8_name
    return struct.pack("<HH", 0x7075, len(body)) + body


def zip64_local_field(size, packed_size):
    return struct.pack("<HHQQ", 0x0001, 16, size, packed_size)


def local_disagrees(path, data_file, **local):
    """ "/Load/a.TML" stored, its local header stating `local` otherwise than the directory."""
    content = bytes(range(256)) * 16
    plain(path, [data_entry(data_file), Entry(b"/Load/a.TML", content[:1000], local=local)])


def local_size(path, data_file, zip64, central_size=100, local_size=3963):
    """ "/Load/a.TML" stored, followed by `local_size` bytes; the directory states the first
    `central_size` of them, the local header all."""
    content = (bytes(range(256)) * 20)[:max(central_size, local_size)]
    stated, crc = content[:central_size], zlib.crc32(content[:local_size])
    if zip64:
        local = {"size": 0xFFFFFFFF, "packed_size": 0xFFFFFFFF, "extra": zip64_local_field(local_size, local_size),
                 "crc": crc}
    else:
        local = {"size": local_size, "packed_size": local_size, "crc": crc}
    plain(path, [data_entry(data_file), Entry(b"/Load/a.TML", stated, packed=content, packed_size=central_size,
                                              local=local)])


def unicode_fields(path, data_file, *fields):
    """ "Load/a.TML" carrying `fields` (Unicode Path field bodies after the version and CRC), each
    with the CRC of the stored name, or given as (name, crc_of)."""
    raw = b"Load/a.TML"
    extra = b"".join(unicode_path_field(*(field if isinstance(field, tuple) else (field, raw))) for field in fields)
    plain(path, [data_entry(data_file), Entry(b"Load/", attributes=FOLDER_ATTRIBUTE),
                 Entry(raw, b"a load recording", extra=extra)])


def encrypted(path, data_file, aes):
    """ "/Load/a.TML" flagged as encrypted: 12 bytes of the traditional cipher's header before the
    data, or AES as WinZip writes it (method 99, its extra field naming AES-256 and deflate)."""
    content = bytes(range(64))
    if aes:
        extra = struct.pack("<HHH2sBH", 0x9901, 7, 2, b"AE", 3, 8)
        packed = bytes(16 + 2) + content + bytes(10)  # salt, verifier, data, authentication code
        entry = Entry(b"/Load/a.TML", content, method=99, packed=packed, extra=extra, flags=0x0001, crc=0)
    else:
        entry = Entry(b"/Load/a.TML", content, packed=bytes(12) + content, flags=0x0001)
    plain(path, [data_entry(data_file), entry])


def version_zero(path, data_file, before, raw, listed, content=b"a load recording"):
    """`before` (entries after the data file), then `raw` whose Unicode Path field of version 0
    names `listed` with the CRC of `raw`."""
    field = unicode_path_field(listed, raw, version=0)
    plain(path, [data_entry(data_file), Entry(b"Load/", attributes=FOLDER_ATTRIBUTE)] + before +
          [Entry(raw, content, extra=field)])


def written_alike(path, data_file, other, flags=0):
    """ "/Load/a.TML" and `other`, which unzip writes as "/Load/a.TML" too."""
    plain(path, [data_entry(data_file), Entry(b"/Load/a.TML", b"one"), Entry(other, b"two", flags=flags)])


def zip64_directory(path, data_file, lying):
    """ "/Load/a.TML" stored, its directory entry stating its sizes at their 32-bit maximum without
    a zip64 extra field, or its offset there with a zip64 field placing it 7 bytes too far."""
    content = bytes(range(64))
    entry = Entry(b"/Load/a.TML", content)
    first = data_entry(data_file)
    with open(path, "wb") as out:
        at = write_entries(out, [first, entry])
        if lying:
            entry.extra = struct.pack("<HHQ", 0x0001, 8, entry.offset + 7)
            entry.offset = 0xFFFFFFFF
        else:
            entry.size = entry.packed_size = 0xFFFFFFFF
        central = directory([first, entry])
        out.write(central + end_record(2, len(central), at))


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


def end_in_data(path, data_file):
    """ "/Load/a.TML" as in "local-method", then "/Load/end.bin" holding a copy of the directory of
    the two entries before it and an end record naming that copy."""
    packed = same_length_deflate()[1]
    first = [data_entry(data_file), Entry(b"/Load/a.TML", packed, method=0, local_method=8)]
    end = Entry(b"/Load/end.bin")
    with open(path, "wb") as out:
        write_entries(out, first + [end])
        copy = directory(first)
        copy_at = end.offset + 30 + len(end.name)
        end.data = end.packed = copy + end_record(len(first), len(copy), copy_at)
        end.size = end.packed_size = end.local["size"] = end.local["packed_size"] = len(end.data)
        end.crc = end.local["crc"] = zlib.crc32(end.data)
        at = write_entries(out, first + [end])
        central = directory(first + [end])
        out.write(central + end_record(3, len(central), at))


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
    data_path, folder, *kinds = sys.argv[1:]
    with open(data_path, "rb") as source:
        data_file = source.read()
    for kind in kinds:
        write(kind, os.path.join(folder, kind + ".cpf"), data_file)


def write(kind, path, data_file):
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
    elif kind == "local-method-end-in-data":
        end_in_data(path, data_file)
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
    elif kind == "local-size":
        local_size(path, data_file, zip64=False)
    elif kind == "local-size-zip64":
        local_size(path, data_file, zip64=True)
    elif kind == "local-zip64-short":
        local_size(path, data_file, zip64=True, central_size=4108, local_size=5)
    elif kind == "local-crc":
        local_disagrees(path, data_file, crc=0x12345678)
    elif kind == "local-name":
        local_disagrees(path, data_file, name=b"/Load/b.TML")
    elif kind == "local-flags":
        local_disagrees(path, data_file, flags=0x0800)
    elif kind == "unicode-path-twice":
        unicode_fields(path, data_file, b"Load/a.TML", b"../../evil11.TML")
    elif kind == "unicode-path-nul":
        unicode_fields(path, data_file, b"Load/a.TML\0/../../evil.TML")
    elif kind == "unicode-path-not-utf8":
        unicode_fields(path, data_file, b"Load/\xfc.TML")
    elif kind == "unicode-path-stale-ascii":
        unicode_fields(path, data_file, ("Load/Prüfung.TML".encode("utf-8"), b"Load/Pruefung.TML"))
    elif kind == "unicode-path-empty":
        unicode_fields(path, data_file, b"")
    elif kind == "encrypted":
        encrypted(path, data_file, aes=False)
    elif kind == "encrypted-aes":
        encrypted(path, data_file, aes=True)
    elif kind == "unicode-path-v0-same":
        version_zero(path, data_file, [], b"Load/a.TML", b"Load/a.TML")
    elif kind == "unicode-path-v0-data-file":
        version_zero(path, data_file, [], b"Load/x.DAT", b"JORPATAD.DAT", content="8;NAME;U26@\n".encode("utf-16-le"))
    elif kind == "unicode-path-v0-overwrite":
        version_zero(path, data_file, [Entry(b"Load/b.TML", b"b")], b"Load/x.TML", b"Load/b.TML")
    elif kind == "unicode-path-v0-outside":
        version_zero(path, data_file, [], b"Load/x.TML", b"../../evilU24.TML")
    elif kind == "unicode-path-overlong":
        field = unicode_path_field(b"Load/a.TML", b"Load/a.TML")
        field = field[:2] + struct.pack("<H", len(field) + 20) + field[4:]
        plain(path, [data_entry(data_file), Entry(b"Load/a.TML", b"a load recording", extra=field)])
    elif kind.startswith("control-"):
        control = {"del": b"\x7f", "cr": b"\r", "lf": b"\n", "tab": b"\t", "esc": b"\x1b", "bel": b"\x07"}
        name = kind[len("control-"):]
        utf8 = name.endswith("-utf8")
        written_alike(path, data_file, b"/Load/a" + control[name.removesuffix("-utf8")] + b".TML",
                      flags=0x0800 if utf8 else 0)
    elif kind == "byte-ff":
        written_alike(path, data_file, b"/Load/a\xff.TML")
    elif kind == "version-suffix":
        written_alike(path, data_file, b"/Load/a.TML;1")
    elif kind == "not-utf8-flagged":
        plain(path, [data_entry(data_file), Entry(b"/Load/M\xfcller.TML", b"x", flags=0x0800)])
    elif kind == "zip64-missing":
        zip64_directory(path, data_file, lying=False)
    elif kind == "zip64-lying":
        zip64_directory(path, data_file, lying=True)
    elif kind == "aes-without-field":
        content = bytes(range(64))
        plain(path, [data_entry(data_file), Entry(b"/Load/a.TML", content, method=99, packed=bytes(18) + content +
                                                  bytes(10), flags=0x0001, crc=0)])
    elif kind == "lzma":
        with zipfile.ZipFile(path, "w", zipfile.ZIP_LZMA) as archive:
            archive.writestr("JORPATAD.DAT", data_file)
            archive.writestr("Load/a.TML", b"a load recording " * 20)
    else:
        raise SystemExit(f"unknown kind {kind}")


if __name__ == "__main__":
    main()
