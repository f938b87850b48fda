#!/usr/bin/env python3
"""Draws the texture 502.gif: a 56 x 40 tile with a bold arrow-and-letter motif that is
neither symmetric nor rotation-invariant, so that the tile's orientation and its repeats
are plain to see, and a two-colour seam along its top and left edges. Run it to remake
the committed file: python3 make_502.py 502.gif"""
import sys

W, H = 56, 40
PALETTE = [
    (0xFF, 0xF4, 0xD6),  # 0 cream ground
    (0xE8, 0x3A, 0x3A),  # 1 red
    (0x2B, 0x6C, 0xE0),  # 2 blue
    (0x2E, 0xA0, 0x4C),  # 3 green
    (0xF5, 0xB7, 0x00),  # 4 amber
    (0x6A, 0x2C, 0x91),  # 5 violet
    (0x1E, 0x1E, 0x1E),  # 6 near black
    (0xFF, 0xFF, 0xFF),  # 7 white
]


def draw():
    px = [[0] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            if (x // 4 + y // 4) % 2 and x > 30 and y > 22:
                px[y][x] = 4  # amber checks in the lower right only
    for x in range(W):
        px[0][x] = 1  # red seam along the top
    for y in range(H):
        px[y][0] = 2  # blue seam along the left
    # An arrow pointing right, in the upper half.
    for y in range(6, 16):
        for x in range(6, 26):
            px[y][x] = 3 if 9 <= y <= 12 else px[y][x]
    for i in range(8):
        for y in range(11 - i, 11 + i - 1):
            if 0 <= 26 + (7 - i) < W:
                px[y][26 + (7 - i)] = 3
    # A letter F in the lower left.
    for y in range(20, 36):
        for x in range(8, 12):
            px[y][x] = 5
    for y in range(20, 24):
        for x in range(8, 22):
            px[y][x] = 5
    for y in range(26, 29):
        for x in range(8, 18):
            px[y][x] = 5
    # A dot in the upper right corner region.
    for y in range(4, 10):
        for x in range(44, 50):
            if (x - 46.5) ** 2 + (y - 6.5) ** 2 <= 9:
                px[y][x] = 6
    return px


def lzw(data, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, acc, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    size, next_code = min_code_size + 1, end + 1
    emit(clear, size)
    run = ()
    for value in data:
        candidate = run + (value,)
        if candidate in table:
            run = candidate
            continue
        emit(table[run], size)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            size, next_code = min_code_size + 1, end + 1
        run = (value,)
    emit(table[run], size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(px):
    flat = [v for row in px for v in row]
    body = lzw(flat, 3)
    blocks = b"".join(bytes([len(body[i:i + 255])]) + body[i:i + 255] for i in range(0, len(body), 255))
    header = b"GIF89a" + W.to_bytes(2, "little") + H.to_bytes(2, "little") + bytes([0xF2, 0, 0])
    palette = b"".join(bytes(c) for c in PALETTE)
    image = b"," + bytes(4) + W.to_bytes(2, "little") + H.to_bytes(2, "little") + b"\0"
    return header + palette + image + bytes([3]) + blocks + b"\0;"


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(gif(draw()))
