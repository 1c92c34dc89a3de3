#!/usr/bin/env python3
"""Draws the certificate logo of the measurement sheet header (a blue ring with
a mainsail and a headsail over a wave, transparent background) and writes it as
PNG to src/resources/CertLogo.png. Pure Python: run it again after changing the
drawing and commit the result."""
import math
import os
import struct
import sys
import zlib

SIZE = 96
SS = 4  # samples per pixel side, for smooth edges

NAVY = (18, 52, 110)
SKY = (40, 120, 200)


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(x, y):
    """The colour of the drawing at (x, y) in logo units (0..1), or None."""
    cx, cy = 0.5, 0.5
    r = math.hypot(x - cx, y - cy)
    if 0.42 <= r <= 0.48:
        return NAVY
    if r > 0.42:
        return None
    # mast and sails
    if 0.485 <= x <= 0.505 and 0.16 <= y <= 0.70:
        return NAVY
    if inside_triangle(x, y, (0.47, 0.18), (0.47, 0.68), (0.22, 0.68)):
        return NAVY
    if inside_triangle(x, y, (0.52, 0.22), (0.52, 0.68), (0.74, 0.68)):
        return SKY
    # hull
    if 0.70 <= y <= 0.75 and 0.24 + (y - 0.70) * 1.2 <= x <= 0.78 - (y - 0.70) * 1.2:
        return NAVY
    # wave
    wave = 0.80 + 0.02 * math.sin(x * 6 * math.pi)
    if wave <= y <= wave + 0.035:
        return SKY
    return None


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at((px + (sx + 0.5) / SS) / SIZE, (py + (sy + 0.5) / SS) / SIZE)
                    if c:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row += bytes([acc[0] // hits, acc[1] // hits, acc[2] // hits, 255 * hits // (SS * SS)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "src", "resources", "CertLogo.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, render()))


if __name__ == "__main__":
    main()
