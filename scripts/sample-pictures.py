#!/usr/bin/env python3
"""Draws the demonstration product pictures in samples/pictures: small
indexed-colour images written as GIF and BMP by hand, so nothing beyond
Python is needed. Run it again after changing a drawing:

    python3 scripts/sample-pictures.py samples/pictures
"""
import math
import os
import struct
import sys

W, H = 64, 48
PALETTE = [
    (255, 255, 255), (0, 0, 0), (200, 40, 40), (40, 140, 60),
    (40, 80, 180), (230, 190, 40), (150, 100, 50), (160, 160, 160),
    (90, 90, 90), (240, 140, 30), (120, 200, 230), (250, 230, 200),
    (110, 60, 30), (200, 200, 220), (30, 30, 90), (255, 250, 240),
]
WHITE, BLACK, RED, GREEN, BLUE, YELLOW, BROWN, GREY, DARK, ORANGE, SKY, CREAM, WOOD, STEEL, NAVY, PAPER = range(16)


class Canvas:
    def __init__(self, bg=PAPER):
        self.px = [[bg] * W for _ in range(H)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                self.px[y][x] = c

    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)


def hammer():
    c = Canvas()
    c.rect(29, 14, 35, 44, WOOD)
    c.rect(16, 6, 48, 15, STEEL)
    c.frame(16, 6, 48, 15, DARK)
    c.rect(44, 4, 50, 9, STEEL)
    return c


def bolts():
    c = Canvas()
    for i, x in enumerate((10, 28, 46)):
        c.rect(x - 6, 8, x + 6, 14, GREY)
        c.frame(x - 6, 8, x + 6, 14, DARK)
        c.rect(x - 2, 14, x + 2, 40, STEEL)
        for y in range(16, 40, 3):
            c.rect(x - 3, y, x + 3, y + 1, DARK)
    return c


def lamp():
    c = Canvas(SKY)
    c.rect(14, 40, 50, 44, DARK)
    c.rect(30, 18, 34, 40, GREY)
    for y in range(6, 20):
        half = 6 + (y - 6)
        c.rect(32 - half, y, 32 + half, y + 1, YELLOW)
    c.disc(32, 22, 3, ORANGE)
    return c


def paint():
    c = Canvas()
    c.rect(16, 12, 48, 42, BLUE)
    c.frame(16, 12, 48, 42, NAVY)
    c.rect(16, 10, 48, 14, STEEL)
    c.rect(24, 22, 40, 32, WHITE)
    c.rect(27, 25, 37, 29, RED)
    for x in range(18, 47):
        y = int(6 - 4 * math.sin((x - 18) / 29 * math.pi))
        c.rect(x, y, x + 1, y + 1, DARK)
    return c


def gloves():
    c = Canvas(CREAM)
    for x0, col in ((8, ORANGE), (34, GREEN)):
        c.rect(x0 + 2, 18, x0 + 20, 42, col)
        for f in range(4):
            c.rect(x0 + 2 + f * 5, 6 + (f % 2) * 2, x0 + 6 + f * 5, 20, col)
        c.rect(x0 - 3, 22, x0 + 3, 34, col)
        c.rect(x0 + 2, 38, x0 + 20, 42, DARK)
    return c


def rope():
    c = Canvas()
    for r, col in ((20, BROWN), (16, PAPER), (13, BROWN), (9, PAPER), (6, BROWN), (3, PAPER)):
        c.disc(32, 24, r, col)
    for y in range(24, 46):
        c.rect(50, y, 54, y + 1, BROWN)
    c.rect(40, 22, 54, 26, BROWN)
    return c


def write_bmp(path, canvas):
    row = (W + 3) & ~3
    pixels = b"".join(bytes(canvas.px[y]) + b"\0" * (row - W) for y in reversed(range(H)))
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, len(PALETTE), 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def lzw_codes(data, min_size):
    # Literal codes only, with a clear code before the table would make the
    # code width grow: simple, and every decoder reads it.
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes, run = [clear], 0
    for b in data:
        if run == (1 << min_size) - 3:
            codes.append(clear)
            run = 0
        codes.append(b)
        run += 1
    codes.append(end)
    width, out, acc, nbits = min_size + 1, bytearray(), 0, 0
    for code in codes:
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, canvas):
    min_size = 4  # 16 colours
    data = bytes(v for row in canvas.px for v in row)
    lzw = lzw_codes(data, min_size)
    blocks = b"".join(bytes((len(lzw[i:i + 255]),)) + lzw[i:i + 255] for i in range(0, len(lzw), 255))
    palette = b"".join(bytes(c) for c in PALETTE)
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF3, 0, 0) + palette)
        f.write(b"," + struct.pack("<HHHHB", 0, 0, W, H, 0) + bytes((min_size,)) + blocks + b"\0;")


PICTURES = [("hammer.gif", hammer), ("bolts.bmp", bolts), ("lamp.gif", lamp),
            ("paint.bmp", paint), ("gloves.gif", gloves), ("rope.bmp", rope)]

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "samples/pictures"
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES:
        (write_gif if name.endswith(".gif") else write_bmp)(os.path.join(out, name), draw())
        print(os.path.join(out, name))
