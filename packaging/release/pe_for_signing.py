#!/usr/bin/env python3
"""Makes each PE file named what signing and unsigning give back: its size a
multiple of 8 (osslsigncode pads the file so before it appends the
signature, and the padding stays when the signature is removed) and the real
checksum in its optional header (GNU ld leaves it 0; osslsigncode computes
it). So removing the signature of a signed file gives back the unsigned file
byte for byte. Bytes after the last section are not loaded."""

import struct
import sys


def checksum(data, field):
    total = 0
    for offset in range(0, len(data) - len(data) % 2, 2):
        if field <= offset < field + 4:
            continue
        total += data[offset] | (data[offset + 1] << 8)
        total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
            raise SystemExit(f"pe_for_signing: {path} is not a PE file")
        data += bytes(-len(data) % 8)
        field = header + 4 + 20 + 64  # the signature, the file header, then CheckSum's offset
        struct.pack_into("<I", data, field, checksum(data, field))
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
