#!/usr/bin/env python3
"""Draws the program's icon as PNG files of the sizes a desktop and a window frame ask for,
from the same figures as org.example.project1.svg, on a transparent ground: a warped
quadrilateral filled white and outlined black, a green ellipse tilted inside it and a square
handle on each corner, a black ring round a white hole, so that the shape reads on dark title
bars and docks by its white and on light ones by its black. Each pixel is the mean of 8 x 8
samples, its alpha their coverage. Run it to remake the committed files:
python3 make_icons.py DIRECTORY"""
import math
import os
import struct
import sys
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256]
SAMPLES = 8
WHITE, BLACK, GREEN = (0xFF, 0xFF, 0xFF), (0x00, 0x00, 0x00), (0x2E, 0xA0, 0x4C)
# In the SVG's 64 x 64 units.
QUAD = [(10, 14), (52, 8), (58, 56), (6, 46)]
HANDLES = [(7, 11), (49, 5), (55, 53), (3, 43)]
ELLIPSE = (32, 31, 20, 15, math.radians(-8))
STROKE = 2


def near_segment(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) <= half


def inside_quad(x, y):
    """Whether the point lies inside the convex quadrilateral, whose corners run clockwise."""
    for i in range(4):
        (ax, ay), (bx, by) = QUAD[i], QUAD[(i + 1) % 4]
        if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
            return False
    return True


def colour_at(x, y, stroke):
    """The figure's colour at a point in SVG units, the last figure drawn on top, the outline
    `stroke` units wide; None where the ground shows."""
    colour = WHITE if inside_quad(x, y) else None
    if any(near_segment(x, y, *QUAD[i], *QUAD[(i + 1) % 4], stroke / 2) for i in range(4)):
        colour = BLACK
    cx, cy, rx, ry, turn = ELLIPSE
    u = (x - cx) * math.cos(turn) + (y - cy) * math.sin(turn)
    v = -(x - cx) * math.sin(turn) + (y - cy) * math.cos(turn)
    if (u / rx) ** 2 + (v / ry) ** 2 <= 1:
        colour = GREEN
    for hx, hy in HANDLES:
        outer = hx - 1 <= x <= hx + 7 and hy - 1 <= y <= hy + 7
        inner = hx + 1 < x < hx + 5 and hy + 1 < y < hy + 5
        if outer:
            colour = WHITE if inner else BLACK
    return colour


def draw(size):
    # At least a pixel wide, so that the outline still reads at the smallest sizes.
    stroke = max(STROKE, 64 / size)
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            total, covered = [0, 0, 0], 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * 64 / size, (py + (sy + 0.5) / SAMPLES) * 64 / size,
                                  stroke)
                    if c is None:
                        continue
                    covered += 1
                    for k in range(3):
                        total[k] += c[k]
            # Straight (not premultiplied) colour, as PNG keeps it.
            colour = [round(t / covered) for t in total] if covered else [0, 0, 0]
            row += bytes(colour + [round(255 * covered / SAMPLES ** 2)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    for size in SIZES:
        with open(os.path.join(sys.argv[1], f"{size}.png"), "wb") as out:
            out.write(png(size, draw(size)))
