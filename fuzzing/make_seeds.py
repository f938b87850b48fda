#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into seeds/: panel sizes with corners for the
warp, and small image files, whole and broken, for the texture."""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "assets"))
import make_502  # noqa: E402


def write(kind, name, data):
    os.makedirs(os.path.join(here, "seeds", kind), exist_ok=True)
    with open(os.path.join(here, "seeds", kind, name), "wb") as f:
        f.write(data)


def panel(width, height, through_panel, corners):
    head = struct.pack("<HHB", width, height, 0 if through_panel else 1)
    fmt = "<ii" if through_panel else "<ff"
    return head + b"".join(struct.pack(fmt, *c) for c in corners)


INT_MIN, INT_MAX = -2**31, 2**31 - 1
nan, inf = float("nan"), float("inf")
write("warp", "designed-drag", panel(859, 567, True, [(214, 141), (643, 141), (214, 424), (800, 520)]))
write("warp", "int-extremes", panel(859, 567, True, [(INT_MIN, INT_MIN), (INT_MAX, INT_MIN), (INT_MIN, INT_MAX), (INT_MAX, INT_MAX)]))
write("warp", "one-point", panel(300, 200, True, [(50, 50)] * 4))
write("warp", "tiny-panel", panel(1, 5000, True, [(0, 0), (1, 0), (0, 1), (1, 1)]))
write("warp", "crossing", panel(859, 567, False, [(0, 0), (400, 0), (400, 400), (0, 400)]))
write("warp", "concave", panel(859, 567, False, [(0, 0), (400, 0), (0, 400), (10, 12)]))
write("warp", "not-a-number", panel(640, 480, False, [(nan, 0), (1, inf), (-inf, 3), (1e38, -1e38)]))

gif = make_502.gif(make_502.draw())
write("texture", "texture.gif", gif)
write("texture", "truncated.gif", gif[: len(gif) // 2])
write("texture", "empty", b"")
# A 1 x 1 image on a logical screen of 5000 x 5000 pixels.
tiny = (b"GIF89a" + struct.pack("<HH", 5000, 5000) + bytes([0x80, 0, 0]) + bytes(6)
        + b"," + struct.pack("<HHHH", 0, 0, 1, 1) + b"\0" + bytes([2, 2, 0x44, 0x01, 0]) + b";")
write("texture", "screen-5000.gif", tiny)


def png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


write("texture", "small.png", png(3, 2, b"".join(b"\0" + bytes([200, 30, 90] * 3) for _ in range(2))))
write("texture", "huge-header.png", png(65535, 65535, b"\0" * 16))


def scene(ratio_pick, clip_count, calls):
    """A raster scene: ratio, offset, clip rectangles, band size, then the calls."""
    head = bytes([ratio_pick, 8, 4, clip_count - 1])
    head += bytes([2, 3, 255, 255]) * clip_count + struct.pack("<H", 11)
    return head + bytes([len(calls) - 1]) + b"".join(calls)


def call(kind, coordinates, style, color=b"\xff\0\0\x80", polygons=b""):
    return bytes([kind]) + bytes(c & 0xFF for c in coordinates) + bytes([style]) + color + polygons


square = bytes([0, 4, 0x80, 0x80, 40, 0x80, 40, 40, 0x80, 40])
write("raster", "face-and-square", scene(0, 1, [call(0, [-70, -70, 70, 70], 0x40), call(1, [0] * 4, 0, polygons=square)]))
write("raster", "star-nonzero-1.5", scene(2, 2, [call(1, [0] * 4, 1, polygons=bytes([0, 2, 0, -60 & 0xFF, 50, 40, -70 & 0xFF, -20 & 0xFF, 70, -20 & 0xFF, -50 & 0xFF, 40]))]))
write("raster", "lines-and-borders-2", scene(3, 3, [call(2, [-70, -50, 70, 30], 4), call(3, [0, 0, 24, 24], 0x48), call(2, [10, -70, 10, 70], 2)]))


def steps(*ops):
    """A repaint sequence: the window's size and screen, then its steps."""
    return bytes(ops)


# Window 400 x 300 on the 1.25 screen; drags of corner 3 in small steps, a texture swap
# under an expose, a move to the 1.75 screen, a Reset.
write("repaint", "drag-swap-screen", steps(160, 240, 1, 3 | 8, 4, 0, 252, 255, 4, 2, 0xFF, 0x80, 0, 0x80, 10, 10, 100, 80,
                                           7 | 3 << 3, 5, 0x83, 0, 0x80, 0, 0x80))
# Window 200 x 150 at ratio 3; a far drag of corner 0, a resize, the texture removed.
write("repaint", "far-resize-3", steps(160, 90, 6, 0x80, 0xFF, 0x7F, 0, 0x80, 6, 200, 100, 4, 0, 5, 5, 50, 50))
