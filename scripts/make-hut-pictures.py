#!/usr/bin/env python3
"""Draws the island hut's two pictures (data/Worlds/Textures/hut_walls.png,
hut_roof.png): wooden planks with a door and a window, and a tiled roof,
each with a dark outline. Run from the tree's root; the output is the same
bytes every time."""
import struct
import zlib


def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(c for x in range(w) for c in px(x, y)) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def walls(x, y):
    if x < 2 or x >= 78 or y < 2 or y >= 46: return (58, 34, 20, 255)
    if 34 <= x < 46 and y >= 18: return (70, 42, 24, 255) if (x in (34, 45) or y == 18) else (96, 58, 30, 255)
    if 10 <= x < 24 and 12 <= y < 24:
        return (58, 34, 20, 255) if (x in (10, 23, 16, 17) or y in (12, 23, 17)) else (150, 200, 230, 255)
    return (120, 76, 40, 255) if (x // 8) % 2 == 0 else (136, 88, 46, 255)


def roof(x, y):
    if y < 2 or y >= 18 or x < 2 or x >= 94: return (90, 22, 18, 255)
    return (178, 46, 34, 255) if ((x + (y // 4) * 4) // 8) % 2 == 0 else (156, 38, 28, 255)


png('data/Worlds/Textures/hut_walls.png', 80, 48, walls)
png('data/Worlds/Textures/hut_roof.png', 96, 20, roof)
