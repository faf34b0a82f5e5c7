#!/usr/bin/env python3
"""Draws the paper puppet's four pictures (data/Textures/PaperPuppet_*.png):
a striped torso with a belt, two arms (green and blue) with dark hands, and
a yellow head with two eyes and a mouth, all flat colours. Run from the
tree's root; the output is the same bytes every time."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402

HAND = (40, 90, 40, 255)


def torso(x, y):
    if y in (28, 29): return (120, 60, 20, 255)
    return (230, 140, 40, 255) if (y // 6) % 2 == 0 else (200, 100, 30, 255)


def arm(colour):
    return lambda x, y: colour if y < 22 else HAND


def head(x, y):
    if y in (6, 7) and x in (5, 6, 13, 14): return (30, 30, 40, 255)
    if y == 14 and 6 <= x < 14: return (150, 40, 40, 255)
    return (240, 210, 80, 255)


png('data/Textures/PaperPuppet_Torso.png', 28, 36, torso)
png('data/Textures/PaperPuppet_ArmL.png', 12, 28, arm((60, 170, 70, 255)))
png('data/Textures/PaperPuppet_ArmR.png', 12, 28, arm((70, 150, 190, 255)))
png('data/Textures/PaperPuppet_Head.png', 20, 20, head)
