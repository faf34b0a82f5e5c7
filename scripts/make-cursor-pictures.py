#!/usr/bin/env python3
"""Draws the four GUI cursors (data/Textures/PointerCursor.png and the three
HandCursor*.png): 32 x 32 pictures, a white shape with a one-pixel black
outline on a clear ground, drawn from the pixel maps below ("#" black, "o"
white, "." clear). Run from the tree's root; the output is the same bytes
every time."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402


COLOURS = {'#': (0, 0, 0, 255), 'o': (255, 255, 255, 255), '.': (0, 0, 0, 0)}


# The three hands share their palm and thumb; only the fingers above them
# differ.
PALM = [
    '........#ooo#ooo#ooo#ooo#.......',
    '........#ooo#ooo#ooo#ooo#.......',
    '.......##ooo#ooo#ooo#ooo##......',
    '.......#ooooooooooooooooo#......',
    '..######ooooooooooooooooo#......',
    '..#oooooooooooooooooooooo#......',
    '..#oooooooooooooooooooooo#......',
    '..#oooooooooooooooooooooo#......',
    '..#oooooooooooooooooooooo#......',
    '..#oooooooooooooooooooooo#......',
    '..######ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......#ooooooooooooooooo#......',
    '.......###################......',
    '................................',
    '................................',
]

CURSORS = {
    'PointerCursor': [
        '###.............................',
        '#o#.............................',
        '#o##............................',
        '#oo#............................',
        '#oo##...........................',
        '#ooo##..........................',
        '#oooo#..........................',
        '#oooo##.........................',
        '#ooooo#.........................',
        '#ooooo##........................',
        '#oooooo##.......................',
        '#ooooooo#.......................',
        '#ooooooo##......................',
        '#oooooooo##.....................',
        '#ooooooooo#.....................',
        '#ooooooooo##....................',
        '#oooooooooo#....................',
        '#oooooooooo##...................',
        '#ooooooooooo##..................',
        '#oooooooooooo#..................',
        '#oooooooooooo##.................',
        '#ooooooooooooo##................',
        '#oooooooooooooo#................',
        '######oooooo####................',
        '.....#oooooo#...................',
        '.....#oooooo##..................',
        '.....#ooooooo#..................',
        '.....#ooooooo#..................',
        '.....#ooooooo#..................',
        '.....#ooooooo#..................',
        '.....#########..................',
        '................................',
    ],
    'HandCursorNormal': [
        '................................',
        '................................',
        '................................',
        '........#################.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
        '........#ooo#ooo#ooo#ooo#.......',
    ] + PALM,
    'HandCursorPoint': [
        '................................',
        '................................',
        '................................',
        '........#####...................',
        '........#ooo#...................',
        '........#ooo#...................',
        '........#ooo#...................',
        '........#ooo#...................',
        '........#ooo#...................',
        '........#ooo#...................',
        '........#ooo#############.......',
    ] + PALM,
    'HandCursorGrab': [
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '................................',
        '........#################.......',
    ] + PALM,
}


def main():
    for name, rows in CURSORS.items():
        png(os.path.join('data', 'Textures', name + '.png'), len(rows[0]), len(rows),
            lambda x, y, rows=rows: COLOURS[rows[y][x]])


if __name__ == '__main__':
    main()
