#!/usr/bin/env python3
"""Writes the seed archives of the zip fuzz target into corpus/zip/.

Each seed is a small archive built field by field, so that the unusual
forms a reader must refuse or survive are exactly what they claim to be.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "zip")


def deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def archive(entries, comment=b""):
    """entries: dicts with name, data and optional method, flags, extra,
    sizes (compressed, uncompressed) and offset overrides."""
    out = b""
    central = b""
    for e in entries:
        method = e.get("method", 8)
        payload = e.get("payload", deflate(e["data"]) if method == 8 else e["data"])
        crc = zlib.crc32(e["data"]) & 0xFFFFFFFF
        csize, usize = e.get("sizes", (len(payload), len(e["data"])))
        offset = e.get("offset", len(out))
        name = e["name"]
        extra = e.get("extra", b"")
        flags = e.get("flags", 0)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, crc, csize, usize,
                           len(name), len(extra)) + name + extra + payload
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0, 0, crc, csize,
                               usize, len(name), 0, 0, 0, 0, 0, offset) + name
    directory_offset = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       directory_offset, len(comment)) + comment
    return out, directory_offset


def main():
    os.makedirs(OUT, exist_ok=True)
    text = b"the zarn on the landscape fires a banana bomb at the sheep " * 40
    seeds = {}

    plain, _ = archive([
        {"name": b"DataPC/Bundles/x.bdl", "data": text},
        {"name": b"DataPC/a", "data": b"stored bytes", "method": 0},
        {"name": b"Scripts\\Boot.txt", "data": b"boot", "extra": b"UT\x05\x00\x01\x00\x00\x00\x00"},
    ])
    seeds["plain"] = plain

    whole, directory_offset = archive([{"name": b"a.txt", "data": text}, {"name": b"b.txt", "data": text}])
    # The directory cut in the middle of its second header; the end record
    # still promises both.
    end = whole[-22:]
    seeds["truncated_directory"] = whole[:directory_offset + 60] + end

    seeds["name_115"], _ = archive([{"name": b"n" * 111 + b".txt", "data": b"long"},
                                    {"name": b"m" * 114, "data": b"fits"}])

    seeds["zip64_markers"], _ = archive([
        {"name": b"big.bin", "data": b"payload", "method": 0, "sizes": (0xFFFFFFFF, 0xFFFFFFFF),
         "offset": 0xFFFFFFFF},
        {"name": b"small.bin", "data": b"payload"},
    ])

    seeds["encrypted"], _ = archive([
        {"name": b"secret.txt", "data": text, "flags": 1, "payload": bytes(range(256)) * 2},
        {"name": b"open.txt", "data": b"open"},
    ])

    seeds["comment_65535"], _ = archive([{"name": b"c.txt", "data": text}], comment=b"#" * 65535)

    seeds["bad_deflate"], _ = archive([{"name": b"bad.txt", "data": text, "payload": b"\xff" + deflate(text)[1:]}])

    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
