#!/usr/bin/env python3
"""Draws the four rope textures (data/Textures/Rope_*.png): 32 x 64 braided
strips, two strands twisting round each other down the length, shaded
across the width and fading out at the two long edges, tiling down the
length. Run from the tree's root; the output is the same bytes every
time."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402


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
