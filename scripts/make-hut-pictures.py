#!/usr/bin/env python3
"""Draws the island hut's two pictures (data/Worlds/Textures/hut_walls.png,
hut_roof.png): wooden planks with a door and a window, and a tiled roof,
each with a dark outline; and the first level's hut (first_hut.png,
first_hut_back.png): 60 x 60 of the walls repeated from their top left
corner, and the grey back wall behind them. Run from the tree's root; the
output is the same bytes every time."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402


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
png('data/Worlds/Textures/first_hut.png', 60, 60, lambda x, y: walls(x % 80, y % 48))
png('data/Worlds/Textures/first_hut_back.png', 60, 60, lambda x, y: (140, 140, 150, 255))
