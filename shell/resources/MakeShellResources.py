#!/usr/bin/env python3
"""Writes the shell's two resource pictures (standard library only):

  WE_HelpDialog/HelpImage.png     the editor help dialog's picture: the
                                  controls of the editor's 3-D view
  QtSystem_MainWindow/Zarns.ico   the main window's icon (16, 32 and 48
                                  pixels, 32-bit with alpha)

Run it from any folder; it writes beside itself. The output is the same on
every run, so the committed files only change when this script does.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# A 5 x 7 pixel font: one string of five '#'/'.' cells per row.
FONT = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    'J': ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'N': ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    'Z': ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    '+': [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    '-': [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ' ': ["....."] * 7,
}

BACKGROUND = (24, 28, 38)
PANEL = (36, 42, 56)
TITLE = (235, 101, 6)
KEY = (250, 214, 120)
TEXT = (226, 230, 238)
RULE = (70, 80, 100)

ROWS = [
    ("LEFT CLICK", "SELECT A NODE"),
    ("LEFT DRAG", "MOVE AN IMPORTED LANDSCAPE"),
    ("SHIFT+LEFT DRAG", "PAN THE VIEW"),
    ("MIDDLE DRAG", "PAN THE VIEW"),
    ("MOUSE WHEEL", "ZOOM IN AND OUT"),
    ("HOME", "RESET THE CAMERA"),
    ("DELETE", "DELETE SELECTED TREE ITEMS"),
]


class Canvas:
    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.pixels = [[tuple(colour) + (255,)] * width for _ in range(height)]

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.pixels[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = tuple(colour) + (255,)

    def text(self, x, y, text, colour, scale):
        for ch in text:
            glyph = FONT[ch]
            for gy, line in enumerate(glyph):
                for gx, cell in enumerate(line):
                    if cell == '#':
                        self.fill(x + gx * scale, y + gy * scale,
                                  x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 6 * scale
        return x

    def png(self):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)  # no filter
            for r, g, b, _a in row:
                raw += bytes((r, g, b))
        return png_bytes(self.width, self.height, 2, bytes(raw))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, colour_type, raw):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def help_image():
    # Sized to sit in the help dialog (571 pixels wide) without widening it.
    scale = 2
    line = 26
    margin = 18
    key_width = max(len(key) for key, _ in ROWS) * 6 * scale
    action_width = max(len(action) for _, action in ROWS) * 6 * scale
    width = margin + key_width + margin + action_width + margin
    height = 66 + line * len(ROWS) + 12
    canvas = Canvas(width, height, BACKGROUND)
    canvas.fill(6, 6, width - 6, height - 6, PANEL)
    canvas.text(margin, 18, "EDITOR CONTROLS", TITLE, 3)
    canvas.fill(margin, 48, width - margin, 50, RULE)
    y = 62
    for key, action in ROWS:
        canvas.text(margin, y, key, KEY, scale)
        canvas.text(margin + key_width + margin, y, action, TEXT, scale)
        y += line
    return canvas.png()


def icon_pixel(size, x, y):
    """RGBA of the icon at pixel (x, y): an orange disc with a dark rim and
    a white Z, drawn with 4 x 4 supersampling."""
    samples = 4
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(samples):
        for sx in range(samples):
            u = (x + (sx + 0.5) / samples) / size * 2.0 - 1.0
            v = (y + (sy + 0.5) / samples) / size * 2.0 - 1.0
            r2 = u * u + v * v
            if r2 > 0.94 * 0.94:
                continue
            colour = (235, 101, 6)
            if r2 > 0.80 * 0.80:
                colour = (120, 48, 8)
            elif in_z(u, v):
                colour = (255, 255, 255)
            acc[0] += colour[0]
            acc[1] += colour[1]
            acc[2] += colour[2]
            acc[3] += 255
    n = samples * samples
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    cover = acc[3] / 255
    return (round(acc[0] / cover), round(acc[1] / cover), round(acc[2] / cover), round(alpha))


def in_z(u, v):
    # Top and bottom bars, and the diagonal between them.
    if -0.48 <= u <= 0.48 and (-0.50 <= v <= -0.32 or 0.32 <= v <= 0.50):
        return True
    if -0.32 < v < 0.32:
        # The diagonal runs from (0.48, -0.32) to (-0.48, 0.32).
        centre = -v * 0.48 / 0.32
        return abs(u - centre) <= 0.15
    return False


def icon_dib(size):
    # BITMAPINFOHEADER with double height (colour and mask), 32 bits, rows
    # bottom-up in BGRA, then a 1-bit AND mask padded to 32-bit rows.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = icon_pixel(size, x, y)
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def icon_file():
    sizes = [16, 32, 48]
    images = [icon_dib(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def write(relative, data):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (relative, len(data)))


if __name__ == "__main__":
    write(os.path.join("WE_HelpDialog", "HelpImage.png"), help_image())
    write(os.path.join("QtSystem_MainWindow", "Zarns.ico"), icon_file())
