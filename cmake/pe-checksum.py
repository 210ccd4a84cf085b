"""Writes a PE image's checksum into its optional header, as Microsoft's
linker does for a release build and lld 14 does not: the 16-bit
ones'-complement-style sum of the file, with the checksum field counted as
zero, plus the file's length. osslsigncode writes this sum when it signs or
unsigns a program, so an image that carries it already comes back byte for
byte when its signature is removed.

  python3 cmake/pe-checksum.py <image>
"""
import struct
import sys


def checksum(data, field):
    """The checksum of data whose 4-byte checksum field stands at field."""
    length = len(data)
    data = data[:field] + b"\0\0\0\0" + data[field + 4:]
    if length % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + length) & 0xFFFFFFFF


def main():
    path = sys.argv[1]
    data = bytearray(open(path, "rb").read())
    if data[:2] != b"MZ":
        sys.exit("pe-checksum: %s is no program" % path)
    (header,) = struct.unpack_from("<I", data, 0x3C)
    if data[header:header + 4] != b"PE\0\0":
        sys.exit("pe-checksum: %s has no PE header" % path)
    # The signature (4 bytes), the file header (20), then 64 bytes into the
    # optional header, for PE32 and PE32+ alike.
    field = header + 4 + 20 + 64
    struct.pack_into("<I", data, field, checksum(bytes(data), field))
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
