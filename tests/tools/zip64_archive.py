#!/usr/bin/python3
"""Writes tests/data/archives/zip64.cpf: a small project archive in the ZIP64 form that
archives of more than 4 GiB or 65,535 entries take (the entries' sizes and offsets in the
ZIP64 extra field, the directory's figures only in the ZIP64 end record, the short end record
holding the "see ZIP64" marks), so that the import's own reading of the directory is checked on
that form without a large file."""
import os
import sys
import zipfile

zipfile.ZIP64_LIMIT = 16         # every entry takes the ZIP64 extra field
zipfile.ZIP_FILECOUNT_LIMIT = 1  # the directory's end takes the ZIP64 record

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "archives", "zip64.cpf")
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as archive:
    archive.writestr("/JORPATAD.DAT", "8;NAME;Zip64@\n".encode("utf-16-le"))
    archive.writestr("/Load/", b"")
    archive.writestr("/Load/00000001.TML", b"zip64 entry " * 20)

# The short end record: entry counts 0xFFFF, directory size and offset 0xFFFFFFFF.
with open(out, "r+b") as file:
    data = bytearray(file.read())
    end = data.rindex(b"PK\x05\x06")
    data[end + 8:end + 20] = b"\xff\xff\xff\xff" + b"\xff" * 8
    file.seek(0)
    file.write(data)
