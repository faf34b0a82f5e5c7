#!/usr/bin/env python3
"""Writes the seed archives of the WAD fuzz target into corpus/wad/.

Each seed is a small archive built record by record (the layout of
qeb/xwad/XWadFormat.h), so that the damaged forms a reader must refuse are
exactly what they claim to be.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wad")
TAG = 7


def header(dir_offset, dir_count, checksum=0, data_start=64):
    return struct.pack("<IIIIIIII", data_start, 0, 0, dir_offset, 0, dir_count, TAG, checksum)


def dir_record(name, file_count, next_offset=144):
    return struct.pack("<II", next_offset, 0) + name.ljust(132, b"\0")[:132] + struct.pack("<I", file_count)


def file_record(name, data_offset, data_size, next_offset=192, flags=0, atlas_key=0, rect=(0, 0, 0, 0),
                atlas_size=(0, 0), tag=TAG):
    body = struct.pack("<IIII", 0, 0, next_offset, 0) + name.ljust(128, b"\0")[:128]
    body += struct.pack("<IIIIII", 0, data_offset, data_size, flags, 0, atlas_key)
    body += struct.pack("<HHHHHH", *rect, *atlas_size)
    body += struct.pack("<III", 0, tag, 0)
    assert len(body) == 192
    return body


def checksum(data):
    return sum(data[i] for i in range(64, len(data), 1000)) & 0xFFFFFFFF


def archive(files, dir_name=b"ui"):
    """One directory holding the files (name, bytes, options), records from 64."""
    records = dir_record(dir_name, len(files))
    data_at = 64 + 144 + 192 * len(files)
    blobs = b""
    for name, blob, opts in files:
        records += file_record(name, data_at + len(blobs), len(blob), **opts)
        blobs += blob
    body = bytearray(header(64, 1) + b"\0" * 32 + records + blobs)
    body[28:32] = struct.pack("<I", checksum(body))
    return bytes(body)


def main():
    os.makedirs(OUT, exist_ok=True)
    good = archive([(b"page.png", b"P" * 40, {"flags": 1, "atlas_key": 3, "atlas_size": (256, 128)}),
                    (b"page_hi.png", b"H" * 20, {"flags": 2, "atlas_key": 3}),
                    (b"logo.png", b"", {"atlas_key": 3, "rect": (16, 8, 64, 32)})])
    seeds = {"atlas": good}
    seeds["truncated_directory"] = good[:150]
    looping = bytearray(good)
    looping[208 + 8:208 + 12] = struct.pack("<I", 0)  # the first file leads back to itself
    seeds["looping_chain"] = bytes(looping)
    unterminated = bytearray(good)
    unterminated[208 + 16:208 + 144] = b"n" * 128
    unterminated[64 + 8:64 + 140] = b"d" * 132
    seeds["unterminated_names"] = bytes(unterminated)
    past_end = bytearray(good)
    past_end[208 + 148:208 + 152] = struct.pack("<I", 1 << 20)
    seeds["data_offset_past_end"] = bytes(past_end)
    claims = bytearray(header(64, 1) + b"\0" * 32 + dir_record(b"ui", 10 ** 6))
    seeds["million_files_in_200_bytes"] = bytes(claims[:200])
    for name, body in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(body)


if __name__ == "__main__":
    main()
