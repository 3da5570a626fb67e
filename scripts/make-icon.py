#!/usr/bin/env python3
"""Draws the game's icon, a 256x256 PNG: a dark skyline with lit windows under a dusk sky, inside a
rounded square. Usage: make-icon.py OUT.png (the build runs it; the result is installed)."""
import struct
import sys
import zlib

SIZE = 256
RADIUS = 40

# (left, right, top) of each building, in pixels; the ground is at GROUND.
GROUND = 212
BUILDINGS = [(28, 64, 120), (58, 96, 84), (92, 126, 136), (120, 160, 58), (154, 190, 104), (186, 230, 140)]


def inside_rounded_square(x, y):
    cx = min(max(x, RADIUS), SIZE - 1 - RADIUS)
    cy = min(max(y, RADIUS), SIZE - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def sky(y):
    t = y / SIZE  # deep blue at the top, orange at the horizon
    top, bottom = (24, 28, 64), (236, 120, 56)
    return tuple(int(a + (b - a) * t * t) for a, b in zip(top, bottom))


def pixel(x, y):
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    if y >= GROUND:
        return (18, 18, 22, 255)
    for left, right, top in BUILDINGS:
        if left <= x < right and y >= top:
            # Windows: 10x12 cells with a 5x6 pane, two in three lit in a fixed pattern.
            wx, wy = (x - left - 4) % 10, (y - top - 6) % 12
            column, row = (x - left - 4) // 10, (y - top - 6) // 12
            if x - left >= 4 and right - x > 4 and y - top >= 6 and wx < 5 and wy < 6:
                if (column * 7 + row * 3 + left) % 3 != 0:
                    return (255, 214, 110, 255)
            return (30, 32, 44, 255)
    return sky(y) + (255,)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icon.py OUT.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(sys.argv[1], "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
