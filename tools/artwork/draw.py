#!/usr/bin/env python3
"""Draws the handset's start, charging and test pictures and its status icons
as PNG files (the sources that tools/pictool turns into constant data).

    draw.py OUT_DIR [UNIFONT_HEX]

Lettering uses GNU Unifont glyphs. Icons are drawn on magenta (0xF81F), the
transparent colour of 16-bit pictures; the 1-bit icons are black on white.
"""
import struct
import sys
import zlib


def png(path, w, h, pix):
    raw = b"".join(b"\0" + bytes(c for x in range(w) for c in pix[y * w + x]) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h, self.p = w, h, [bg] * (w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c); self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c); self.put(x1, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def text(self, font, s, x, y, c, scale=1):
        for ch in s:
            g = font.get(ord(ch))
            if g is None:
                continue
            gw = len(g) // 16 * 4
            for row in range(16):
                bits = int(g[row * gw // 4:(row + 1) * gw // 4], 16)
                for col in range(gw):
                    if bits >> (gw - 1 - col) & 1:
                        for dy in range(scale):
                            for dx in range(scale):
                                self.put(x + col * scale + dx, y + row * scale + dy, c)
            x += gw * scale

    def save(self, path):
        png(path, self.w, self.h, self.p)


def text_width(font, s, scale=1):
    return sum(len(font.get(ord(ch), "0" * 32)) // 16 * 4 for ch in s) * scale


BLACK, WHITE, MAGENTA = (0, 0, 0), (255, 255, 255), (255, 0, 255)
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 200, 0), (0, 0, 255), (255, 255, 0)


def main():
    out = sys.argv[1]
    font = {}
    with open(sys.argv[2] if len(sys.argv) > 2 else "/usr/share/unifont/unifont.hex") as f:
        for line in f:
            cp, _, bits = line.strip().partition(":")
            if int(cp, 16) < 0x3000:
                font[int(cp, 16)] = bits

    # Start picture: a blue sky fading to cyan, the name on a white band, a handset.
    c = Canvas(128, 128, BLACK)
    for y in range(128):
        for x in range(128):
            c.put(x, y, (0, min(255, 40 + y * 2), min(255, 120 + y)))
    c.rect(0, 92, 127, 115, WHITE)
    c.text(font, "HANDSET", (128 - text_width(font, "HANDSET")) // 2, 96, (0, 0, 128))
    c.rect(48, 14, 79, 80, (40, 40, 40))
    c.rect(52, 20, 75, 44, (160, 220, 255))
    for r in range(3):
        for k in range(3):
            c.rect(53 + k * 8, 50 + r * 9, 58 + k * 8, 55 + r * 9, (200, 200, 200))
    c.save(f"{out}/start.png")

    # Charging picture: a battery being filled, with a bolt.
    c = Canvas(128, 128, WHITE)
    c.frame(24, 40, 99, 87, BLACK)
    c.frame(25, 41, 98, 86, BLACK)
    c.rect(100, 54, 105, 73, BLACK)
    for i in range(4):
        c.rect(29 + i * 17, 45, 42 + i * 17, 82, GREEN)
    for i in range(18):
        c.rect(64 - i // 2, 44 + i, 66 - i // 2, 44 + i, YELLOW)
        c.rect(58 + i // 2, 64 + i, 60 + i // 2, 64 + i, YELLOW)
    c.text(font, "Charging", (128 - text_width(font, "Charging")) // 2, 100, BLACK)
    c.save(f"{out}/charging.png")

    # Test picture, 128 x 160: colour bars, a grey ramp and the word TEST.
    c = Canvas(128, 160, BLACK)
    bars = [WHITE, YELLOW, (0, 255, 255), (0, 255, 0), MAGENTA, RED, BLUE, BLACK]
    for i, col in enumerate(bars):
        c.rect(i * 16, 0, i * 16 + 15, 79, col)
    for x in range(128):
        c.rect(x, 80, x, 103, (x * 2, x * 2, x * 2))
    c.text(font, "TEST", (128 - text_width(font, "TEST", 2)) // 2, 106, WHITE, 2)
    c.rect(0, 140, 127, 159, RED)
    c.save(f"{out}/test.png")

    # 1-bit icons, black on white. Signal: seven levels of rising bars.
    for level in range(7):
        c = Canvas(25, 14, WHITE)
        for y in range(2, 11):  # antenna
            c.put(3, y, BLACK)
        for k in range(3):
            c.put(3 - k, 2 + k, BLACK); c.put(3 + k, 2 + k, BLACK)
        for b in range(level):
            h = 2 + 2 * b
            c.rect(7 + 3 * b, 13 - h, 8 + 3 * b, 13, BLACK)
        c.save(f"{out}/rssi{level}.png")
    for level in range(5):
        c = Canvas(16, 14, WHITE)
        c.frame(0, 3, 13, 11, BLACK)
        c.rect(14, 5, 15, 9, BLACK)
        for b in range(level):
            c.rect(2 + 3 * b, 5, 3 + 3 * b, 9, BLACK)
        c.save(f"{out}/batt{level}.png")

    # 16-bit icons on magenta; the second image of two-image icons is the "off" look.
    def icon(name, w, draw, n=2):
        for i in range(n):
            c = Canvas(w, 14, MAGENTA)
            draw(c, i)
            c.save(f"{out}/{name}{i}.png")

    def envelope(c, i):
        col = BLUE if i == 0 else (160, 160, 160)
        c.frame(0, 3, 12, 11, col)
        for k in range(6):
            c.put(k, 4 + k // 2 * 1 + (k % 2), col); c.put(12 - k, 4 + k // 2 + (k % 2), col)
    icon("sms", 13, envelope)

    def voicemail(c, i):
        col = [BLUE, GREEN, RED, (200, 120, 0), (160, 160, 160)][i]
        c.disc(3, 8, 3, col); c.disc(9, 8, 3, col)
        c.disc(3, 8, 1, MAGENTA); c.disc(9, 8, 1, MAGENTA)
        c.rect(3, 11, 9, 11, col)
    icon("voicemail", 13, voicemail, 5)

    def vib(c, i):
        col = BLACK if i == 0 else (160, 160, 160)
        c.rect(3, 2, 8, 12, col); c.rect(4, 3, 7, 10, MAGENTA)
        c.rect(0, 5, 0, 9, col); c.rect(11, 5, 11, 9, col)
    icon("vib", 12, vib)

    def alarm(c, i):
        col = RED if i == 0 else (160, 160, 160)
        c.disc(5, 8, 4, col); c.disc(5, 8, 3, WHITE)
        c.rect(5, 5, 5, 8, BLACK); c.rect(5, 8, 7, 8, BLACK)
        c.put(1, 2, col); c.put(9, 2, col)
    icon("alarm", 10, alarm)

    def quiet(c, i):
        col = BLACK if i == 0 else (160, 160, 160)
        c.rect(1, 5, 3, 9, col)
        for k in range(4):
            c.rect(4 + k, 5 - k, 4 + k, 9 + k, col)
        if i == 0:
            for k in range(9):
                c.put(1 + k, 2 + k, RED)
    icon("quiet", 11, quiet)

    def nocall(c, i):
        col = RED if i == 0 else (160, 160, 160)
        c.rect(0, 9, 9, 11, col); c.rect(0, 8, 1, 8, col); c.rect(8, 8, 9, 8, col)
        for k in range(5):
            c.put(2 + k, 1 + k, col); c.put(6 - k + 2, 1 + k, col)
    icon("nocall", 10, nocall)

    def gprs(c, i):
        col = GREEN if i == 0 else (160, 160, 160)
        c.text(font, "G", 0, -1, col)
        c.rect(8, 2, 9, 12, col)
    icon("gprs", 12, gprs)

    c = Canvas(12, 14, MAGENTA)
    c.frame(0, 0, 11, 13, GREEN)
    c.text(font, "G", 2, -1, GREEN)
    c.save(f"{out}/gprsarea0.png")

    def offhook(c, i):
        col = GREEN if i == 0 else (160, 160, 160)
        c.rect(0, 2, 2, 11, col); c.rect(7, 2, 9, 11, col); c.rect(2, 3, 7, 4, col)
    icon("offhook", 10, offhook)

    def irda(c, i):
        col = RED if i == 0 else (0, 0, 160)
        c.disc(3, 7, 2, col)
        for k in range(3):
            c.rect(6 + 3 * k, 6 - k, 6 + 3 * k, 8 + k, col)
    icon("irda", 14, irda)

    def divert(c, i):
        col = [BLACK, BLUE, GREEN, RED, (200, 120, 0)][i]
        c.rect(0, 7, 9, 8, col)
        for k in range(4):
            c.rect(9 - k, 4 + k, 9 - k, 11 - k, col)
        c.rect(11, 3, 13, 12, col)
    icon("divert", 14, divert, 5)


if __name__ == "__main__":
    main()
