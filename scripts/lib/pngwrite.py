"""Writes a picture as an 8-bit RGBA PNG file (or RGB with channels=3), the
same bytes every time: px(x, y) gives each pixel's (r, g, b, a), or (r, g, b)."""
import struct
import zlib


def png(path, w, h, px, channels=4):
    raw = b''.join(b'\x00' + bytes(c for x in range(w) for c in px(x, y)) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    colour_type = {4: 6, 3: 2}[channels]
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colour_type, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
