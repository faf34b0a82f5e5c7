#!/usr/bin/env python3
"""Makes the walled court (data/Models/Court.rtg) and its stone picture
(data/Textures/CourtStone.png): a grass floor of 8 x 8 squares, four stone
walls of 8 x 2 squares around it and four square pillars inside, 296
triangles in all, as RTG text, and a 16 x 16 picture of two courses of
stones with mortar between them. Every face is shaded by its place in a
three-step cycle (full, 92.5 % and 85 % of its colour). Run from the tree's
root; the output is the same bytes every time."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402

# The court: half its side, the squares across the floor and along a wall,
# the wall's height in rows of squares, the pillars' centres, half width and
# height.
HALF = 8
FLOOR_SQUARES = 8
WALL_SQUARES = 8
WALL_ROWS = 2
WALL_HEIGHT = 3
PILLARS = [(-4, -4), (4, -4), (4, 4), (-4, 4)]
PILLAR_HALF = 0.5
PILLAR_HEIGHT = 2
# Texture repeats: across the floor once, along a wall four times and up
# it once.
WALL_REPEAT_U = 4
WALL_REPEAT_V = 1
# The colours (red, green, blue) of the grass, of the stone of the walls
# across the court and of those along its sides, and of the pillars' stone;
# each face is drawn at a step of the shade cycle.
GRASS = (70, 120, 60)
STONE = (200, 190, 170)
STONE_SIDE = (190, 180, 160)
PILLAR = (160, 150, 140)
SHADES = (1.0, 0.925, 0.85)
# The walls: (name, first corner, last corner) along the foot, seen from
# inside the court, and colour.
WALLS = [('WallNorth', (-HALF, -HALF), (HALF, -HALF), STONE),
         ('WallSouth', (HALF, HALF), (-HALF, HALF), STONE),
         ('WallWest', (-HALF, HALF), (-HALF, -HALF), STONE_SIDE),
         ('WallEast', (HALF, -HALF), (HALF, HALF), STONE_SIDE)]
# The stone picture: its side, two courses of stones with their mortar
# joints offset by half a stone, in two tones.
PICTURE = 16
MORTAR = (120, 115, 105)
STONE_DARK = (170, 150, 125)
STONE_LIGHT = (190, 170, 140)

HEADER = ['HEADER_TITLE Court', 'HEADER_VERSION 1', 'NUMBER_OF_OBJECTS %d' % (1 + len(WALLS) + len(PILLARS)),
          'OUTPUT_VERT_NORMS off', 'OUTPUT_VERT_COLORS on', 'OUTPUT_TEX_COORDS on', 'OUTPUT_POLY_NORMS off',
          'OUTPUT_HIERARCHY on', 'OUTPUT_LOCAL on', 'SHOW_INDEX_COUNTERS off', 'OUTPUT_MATERIALS on',
          'OUTPUT_ANIMATION off', 'OUTPUT_ALL_NODES on', 'OUTPUT_DECOMP off', 'OUTPUT_DEGREES on']


def num(v):
    return '%g' % v


def material(index, name, texture):
    lines = ['MATERIAL %d' % index, 'NAME ' + name, 'AMBIENT 0.5 0.5 0.5', 'DIFFUSE 1 1 1', 'SPECULAR 0 0 0',
             'EMMISION 0 0 0', 'SHININESS 0', 'TRANSPARENCY 0']
    if texture:
        lines.append('TEXTURE_FILENAME ' + texture)
    return lines


def node(depth, name):
    return ['%d t %s' % (depth, name), 'tran: 0 0 0', 'rot: 0 0 0', 'scal: 1 1 1', 'sPiv: 0 0 0', 'rPiv: 0 0 0']


def shade(colour, face):
    return tuple(int(c * SHADES[face % len(SHADES)]) for c in colour)


def mesh(name, material_index, corners, uvs, faces, colour):
    """One object: its corners, their texture coordinates, and its four-sided
    faces (corner numbers), each face's corners in its shade."""
    lines = ['OBJECT_START %s v%d n0 t%d p%d' % (name, len(corners), len(uvs), len(faces)),
             'USES_MATERIAL %d' % material_index, 'VERTEX']
    lines += ['%d %s' % (i, ' '.join(num(c) for c in p)) for i, p in enumerate(corners)]
    lines.append('TEXCOORD')
    lines += ['%d %s' % (i, ' '.join(num(c) for c in t)) for i, t in enumerate(uvs)]
    lines.append('COLOR')
    k = 0
    for f, face in enumerate(faces):
        for _ in face:
            lines.append('%d %s 255' % (k, ' '.join(str(c) for c in shade(colour, f))))
            k += 1
    lines.append('POLYGON')
    for f, face in enumerate(faces):
        ids = ' '.join(str(i) for i in face)
        lines.append('%d v %s t %s' % (f, ids, ids))
    lines.append('OBJECT_END')
    return lines


def grid(columns, rows):
    """The faces of a grid of (columns + 1) x (rows + 1) corners, row by row."""
    return [(r * (columns + 1) + c, r * (columns + 1) + c + 1, (r + 1) * (columns + 1) + c + 1,
             (r + 1) * (columns + 1) + c) for r in range(rows) for c in range(columns)]


def floor():
    n = FLOOR_SQUARES
    step = 2 * HALF / n
    corners = [(-HALF + c * step, 0, HALF - r * step) for r in range(n + 1) for c in range(n + 1)]
    uvs = [(c / n, r / n) for r in range(n + 1) for c in range(n + 1)]
    return mesh('Floor', 1, corners, uvs, grid(n, n), GRASS)


def wall(name, start, end, colour):
    n, rows = WALL_SQUARES, WALL_ROWS
    corners, uvs = [], []
    for r in range(rows + 1):
        for c in range(n + 1):
            corners.append((start[0] + (end[0] - start[0]) * c / n, WALL_HEIGHT * r / rows,
                            start[1] + (end[1] - start[1]) * c / n))
            uvs.append((WALL_REPEAT_U * c / n, WALL_REPEAT_V * r / rows))
    return mesh(name, 0, corners, uvs, grid(n, rows), colour)


def pillar(name, centre):
    x, z, h, t = centre[0], centre[1], PILLAR_HALF, PILLAR_HEIGHT
    # The four sides going round (front, right, back, left), then the top.
    foot = [(x - h, z + h), (x + h, z + h), (x + h, z - h), (x - h, z - h)]
    corners = []
    for i in range(4):
        a, b = foot[i], foot[(i + 1) % 4]
        corners += [(a[0], 0, a[1]), (b[0], 0, b[1]), (b[0], t, b[1]), (a[0], t, a[1])]
    corners += [(p[0], t, p[1]) for p in foot]
    uvs = [(0, 0), (1, 0), (1, 1), (0, 1)] * 5
    faces = [tuple(range(4 * i, 4 * i + 4)) for i in range(5)]
    return mesh(name, 0, corners, uvs, faces, PILLAR)


def model():
    names = ['Floor'] + [w[0] for w in WALLS] + ['Pillar%d' % (i + 1) for i in range(len(PILLARS))]
    lines = list(HEADER)
    lines += ['MATERIAL_LIST 2'] + material(0, 'CourtStone', 'art/CourtStone.png') + material(1, 'CourtGrass', None)
    lines += ['END_MATERIAL_LIST', 'HIERARCHY_LIST H %d' % (len(names) + 1)] + node(0, 'Court')
    for n in names:
        lines += node(1, n)
    lines.append('END_HIERARCHY_LIST')
    lines += floor()
    for w in WALLS:
        lines += wall(*w)
    for i, c in enumerate(PILLARS):
        lines += pillar('Pillar%d' % (i + 1), c)
    return '\n'.join(lines) + '\n'


def stone(x, y):
    course = y // (PICTURE // 2)
    if y % (PICTURE // 2) == 0:
        return MORTAR
    # Each course's joints lie half a stone along from the other's; the
    # picture's left half is dark in the first course and light in the
    # second, its right half the other way round.
    if (x + course * PICTURE // 4) % (PICTURE // 2) == 0:
        return MORTAR
    return STONE_DARK if (x < PICTURE // 2) == (course == 0) else STONE_LIGHT


with open('data/Models/Court.rtg', 'w', newline='\n') as f:
    f.write(model())
png('data/Textures/CourtStone.png', PICTURE, PICTURE, stone, channels=3)
