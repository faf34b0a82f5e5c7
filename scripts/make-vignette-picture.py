#!/usr/bin/env python3
"""Draws the screen effects' vignette (data/Textures/Vignette.png): a
128 x 128 picture, white within the middle and darkening smoothly with the
distance from it, most in the corners. The effects shape stretches it over
the whole screen and multiplies the picture by its red channel, as far as
the vignette's strength asks. Run from the tree's root; the output is the
same bytes every time."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402


W = H = 128
# Distances from the middle (the middle of an edge is 1, a corner sqrt 2):
# white within INNER, darkening to DARKEST at the corners.
INNER = 0.45
DARKEST = 0.25


def px(x, y):
    u = (x + 0.5) / W * 2.0 - 1.0
    v = (y + 0.5) / H * 2.0 - 1.0
    t = min(1.0, max(0.0, (math.hypot(u, v) - INNER) / (math.sqrt(2.0) - INNER)))
    t = t * t * (3.0 - 2.0 * t)
    g = int(round(255 * (1.0 - (1.0 - DARKEST) * t)))
    return (g, g, g, 255)


png('data/Textures/Vignette.png', W, H, px)
