#!/usr/bin/env python3
"""Draws the four rope textures (data/Textures/Rope_*.png): 32 x 64 braided
strips, two strands twisting round each other down the length, shaded
across the width and fading out at the two long edges, tiling down the
length. Run from the tree's root; the output is the same bytes every
time."""
import math
import struct
import zlib


def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(c for x in range(w) for c in px(x, y)) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


W, H = 32, 64


def braid(light, dark, twists):
    def px(x, y):
        u = (x + 0.5) / W  # across the rope, 0 .. 1
        t = (y + 0.5) / H  # along it, one tile
        # Two strands: each crosses the width as a sine, half a turn apart.
        best = 0.0
        for k in range(2):
            centre = 0.5 + 0.3 * math.sin(2 * math.pi * (twists * t + 0.5 * k))
            best = max(best, 1.0 - min(1.0, abs(u - centre) / 0.28))
        # Round across the width, darker in the grooves between strands.
        shade = 0.45 + 0.55 * best * math.sin(math.pi * u)
        c = tuple(int(round(d + (l - d) * shade)) for l, d in zip(light, dark))
        edge = min(u, 1.0 - u)
        alpha = 255 if edge > 0.2 else int(round(255 * max(0.0, edge - 0.03) / 0.17))
        return c + (alpha,)
    return px


png('data/Textures/Rope_01.png', W, H, braid((196, 150, 92), (92, 60, 30), 2))
png('data/Textures/Rope_03.png', W, H, braid((120, 150, 214), (34, 44, 88), 3))
png('data/Textures/Rope_05.png', W, H, braid((250, 196, 70), (150, 88, 20), 2))
png('data/Textures/Rope_Goat.png', W, H, braid((246, 150, 164), (170, 70, 90), 1))
