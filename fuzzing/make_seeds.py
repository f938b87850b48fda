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
