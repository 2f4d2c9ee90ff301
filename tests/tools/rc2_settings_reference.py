#!/usr/bin/python3
"""Independent RC2 reference for the settings-file encryption (python3-pycryptodome).

usage: rc2_settings_reference.py encrypt|decrypt PASSPHRASE HEXDATA
Prints the result in hex. Key: MD5 of the pass phrase as UTF-16LE, first 5 bytes (40 bits,
no salt); RC2 with 40 effective key bits, CBC, zero IV, PKCS#5 padding.
"""
import hashlib
import sys

from Cryptodome.Cipher import ARC2
from Cryptodome.Util.Padding import pad, unpad


def main():
    mode, phrase, data = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])
    key = hashlib.md5(phrase.encode("utf-16-le")).digest()[:5]
    cipher = ARC2.new(key, ARC2.MODE_CBC, iv=bytes(8), effective_keylen=40)
    out = cipher.encrypt(pad(data, 8)) if mode == "encrypt" else unpad(cipher.decrypt(data), 8)
    print(out.hex())


if __name__ == "__main__":
    main()
