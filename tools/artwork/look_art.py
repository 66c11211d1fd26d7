#!/usr/bin/env python3
"""Draws every picture of the look as PNG files, the sources that tools/pictool
turns into the look's constant data at build time:

    look_art.py OUT_DIR UNIFONT_HEX [SHEET.png]

- the icon table's pictures, one file per row of firmware/MMI/look/data/icons.txt
  (`png:NAME.png`, NAME the row's name in lower case without ICON_);
- the status-indicator steps (ind_ID_STEP.png, 14 rows high);
- the animation frames of the main menu and the look's built-in images
  (ani_N.png), the waiting animation, the still and the no-SIM pictures;
- the organiser's calculator pictures (org_N.png);
- with SHEET.png, a contact sheet of them all with the names under each.

Pictures are shapes and Unifont lettering (with a 3 x 5 pixel letter set for the
14-row indicators). Magenta (0xF81F) is the transparent colour of 16-bit
pictures. Every colour is snapped to one that survives RGB565 both ways (five or
six high bits repeated into the low ones), so a picture read back from the
screen equals its source file.
"""
import math
import os
import sys

from draw import png  # the PNG writer of the other pictures


def snap(c):
    r, g, b = c
    r5, g6, b5 = r >> 3, g >> 2, b >> 3
    return ((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2))


def hexc(v):
    return snap(((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF))


MAGENTA = (255, 0, 255)
BLACK = hexc(0x000000)
WHITE = hexc(0xF0F0F0)  # the icons' white: the set-only raster operation leaves pure white out
GREY, LGREY, DGREY = hexc(0x808080), hexc(0xC0C0C0), hexc(0x404040)
RED, DRED, ORANGE, YELLOW = hexc(0xE00000), hexc(0x900000), hexc(0xF08000), hexc(0xF8D800)
GREEN, DGREEN, BLUE, NAVY = hexc(0x00A800), hexc(0x006000), hexc(0x0050C8), hexc(0x002878)
SKY, CYAN, BROWN, PURPLE = hexc(0x70B8F0), hexc(0x00C0C0), hexc(0x905020), hexc(0x8030B0)
PAPER, CREAM, PINK = hexc(0xF8F8F8), hexc(0xF8F0C8), hexc(0xF8B0C0)

# A 3 x 5 letter set for the smallest marks (rows top to bottom, 3 bits each).
TINY = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "G": "011100101101011",
    "H": "101101111101101", "L": "100100100100111", "M": "101111111101101", "O": "010101101101010",
    "P": "110101110100100", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "W": "101101111111101", "Z": "111001010100111", "a": "000011101101011", "b": "100110101101110",
    "c": "000011100100011", "?": "111001010000010", "!": "010010010000010", "@": "010101111100011",
    "#": "101111101111101", "+": "000010111010000", "-": "000000111000000", "x": "000101010101000",
    "/": "001001010100100", "(": "010100100100010", ")": "010001001001010", "=": "000111000111000",
    ".": "000000000000010", " ": "000000000000000",
}


class Canvas:
    def __init__(self, w, h, bg=MAGENTA):
        self.w, self.h, self.p = w, h, [bg] * (w * h)

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = c

    def get(self, x, y):
        return self.p[y * self.w + x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c), self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c), self.vline(x1, y0, y1, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        n = int(math.ceil(max(abs(x1 - x0), abs(y1 - y0), 1)))
        for i in range(n + 1):
            x, y = x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n
            for d in range(t):
                self.put(x + (d if abs(y1 - y0) > abs(x1 - x0) else 0),
                         y + (d if abs(y1 - y0) <= abs(x1 - x0) else 0), c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.3:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c, t=1):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if r - t + 0.5 <= d + 0.0 < r + 0.5:
                    self.put(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y + 0.5 < y1) or (y1 <= y + 0.5 < y0):
                    xs.append(x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.put(x, y, c)

    def round_rect(self, x0, y0, x1, y1, c):
        self.rect(x0 + 1, y0, x1 - 1, y1, c)
        self.rect(x0, y0 + 1, x1, y1 - 1, c)

    def tiny(self, s, x, y, c, scale=1):
        for ch in s:
            bits = TINY[ch]
            for r in range(5):
                for k in range(3):
                    if bits[r * 3 + k] == "1":
                        self.rect(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1,
                                  c)
            x += 4 * scale

    def text(self, font, s, x, y, c):
        for ch in s:
            g = font.get(ord(ch))
            if g is None:
                continue
            gw = len(g) // 16 * 4
            for row in range(16):
                bits = int(g[row * gw // 4:(row + 1) * gw // 4], 16)
                for col in range(gw):
                    if bits >> (gw - 1 - col) & 1:
                        self.put(x + col, y + row, c)
            x += gw

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.p[y * other.w + x]
                if c != MAGENTA:
                    self.put(ox + x, oy + y, c)

    def save(self, path):
        png(path, self.w, self.h, [c if c == MAGENTA else snap(c) for c in self.p])


def tiny_width(s, scale=1):
    return (4 * len(s) - 1) * scale


def text_width(font, s):
    return sum(len(font.get(ord(ch), "0" * 32)) // 16 * 4 for ch in s)


# ---- Small shapes shared by several pictures -------------------------------------------------

def envelope(c, x, y, w, h, body, line, open_=False):
    if open_:
        c.poly([(x, y + h // 2), (x + w // 2, y), (x + w, y + h // 2)], line)
    c.rect(x, y + (h // 2 if open_ else 0), x + w - 1, y + h - 1, body)
    top = y + (h // 2 if open_ else 0)
    c.frame(x, top, x + w - 1, y + h - 1, line)
    if not open_:
        c.line(x, y, x + (w - 1) / 2, y + h / 2, line)
        c.line(x + w - 1, y, x + (w - 1) / 2, y + h / 2, line)
    else:
        c.line(x, top, x + (w - 1) / 2, top + (h - h // 2) / 2, line)
        c.line(x + w - 1, top, x + (w - 1) / 2, top + (h - h // 2) / 2, line)


def handset(c, x, y, s, col):
    """A telephone receiver, s pixels tall, its ear piece at the top left."""
    w = max(3, s // 3)
    c.round_rect(x, y, x + w, y + w - 1, col)
    c.round_rect(x + s - w, y + s - w, x + s, y + s - 1, col)
    c.line(x + 1, y + w - 1, x + s - w, y + s - 2, col, 2 if s > 10 else 1)
    c.line(x + 1, y + 1, x + s - 1, y + s - 1, col, 2)


def bell(c, cx, y, s, col):
    c.poly([(cx - s / 2, y + s * 0.8), (cx - s / 3, y + s * 0.3), (cx, y), (cx + s / 3, y + s * 0.3),
            (cx + s / 2, y + s * 0.8)], col)
    c.rect(int(cx - s / 2), int(y + s * 0.75), int(cx + s / 2), int(y + s * 0.8), col)
    c.disc(cx, y + s * 0.9, max(1, s / 8), col)


def clock(c, cx, cy, r, face, hand, rim):
    c.disc(cx, cy, r, rim)
    c.disc(cx, cy, r - 1, face)
    c.line(cx, cy, cx, cy - r + 2, hand)
    c.line(cx, cy, cx + r - 2, cy, hand)


def speaker(c, x, y, h, col):
    a = h // 3
    c.rect(x, y + a, x + 2, y + h - 1 - a, col)
    c.poly([(x + 2, y + a), (x + 2 + a + 1, y), (x + 2 + a + 1, y + h), (x + 2, y + h - a)], col)


def cross(c, x0, y0, x1, y1, col, t=1):
    c.line(x0, y0, x1, y1, col, t)
    c.line(x1, y0, x0, y1, col, t)


def check(c, x, y, col):
    c.line(x, y + 3, x + 2, y + 5, col, 2)
    c.line(x + 2, y + 5, x + 7, y, col, 2)


def arrow_right(c, x, y, w, h, col):
    c.poly([(x, y), (x + w, y + h / 2), (x, y + h)], col)


def arrow_left(c, x, y, w, h, col):
    c.poly([(x + w, y), (x, y + h / 2), (x + w, y + h)], col)


# ---- The status-indicator steps (14 rows high) ------------------------------------------------

def indicators():
    out = {}
    H = 14

    def antenna(c, col):
        c.vline(3, 3, 13, col)
        c.poly([(0, 1), (7, 1), (3.5, 5)], col)

    for step in range(7):  # 0 no service, 1..6 no bar to five bars
        c = Canvas(21, H)
        antenna(c, BLACK)
        if step == 0:
            cross(c, 8, 5, 15, 12, RED, 2)
        else:
            for b in range(5):
                x, h = 7 + 3 * b, 3 + 2 * b
                if b < step - 1:
                    c.rect(x, 13 - h, x + 1, 13, BLACK)
                else:
                    c.rect(x, 12, x + 1, 13, LGREY)
        out[("rssi", step)] = c

    for step in (1, 2):  # an SOS message waiting (1 flashing, 2 steady)
        c = Canvas(12, H)
        c.round_rect(0, 2, 11, 11, RED if step == 2 else DRED)
        c.tiny("SOS"[0], 0, 4, WHITE), c.tiny("O", 4, 4, WHITE), c.tiny("S", 8, 4, WHITE)
        c.put(11, 4, RED), c.put(0, 4, RED)
        out[("sos", step)] = c
    for step in range(2):  # off-hook: a lifted receiver
        c = Canvas(13, H)
        handset(c, 1, 1, 11, GREEN if step == 1 else LGREY)
        out[("offhook", step)] = c
    for step in range(2):  # no calls: a receiver struck through
        c = Canvas(13, H)
        handset(c, 1, 1, 11, DGREY if step == 1 else LGREY)
        if step == 1:
            c.line(0, 12, 12, 1, RED, 2)
        out[("nocall", step)] = c
    for step in range(3):  # the line in use: L1, L2
        c = Canvas(13, H)
        if step:
            c.round_rect(0, 2, 12, 11, NAVY)
            c.tiny("L", 2, 4, WHITE), c.tiny(str(step), 7, 4, WHITE)
        out[("als", step)] = c
    for step in range(4):  # GPRS: 1 attached, 2 and 3 the two looks of data moving
        c = Canvas(11, H)
        col = GREEN if step else LGREY
        c.frame(0, 3, 6, 11, col), c.tiny("G", 2, 5, col)
        if step >= 2:
            up, down = (DGREEN, LGREY) if step == 2 else (LGREY, DGREEN)
            c.poly([(7, 6), (8.5, 2), (10, 6)], up)
            c.poly([(7, 8), (8.5, 12), (10, 8)], down)
        out[("gprs", step)] = c
    for step in range(2):  # an alarm set: a clock with bells
        c = Canvas(11, H)
        rim = RED if step else LGREY
        clock(c, 5, 8, 5, WHITE, BLACK, rim)
        c.disc(1, 2, 1.5, rim), c.disc(9, 2, 1.5, rim)
        out[("alarm", step)] = c
    for step in range(2):  # a text message waiting
        c = Canvas(14, H)
        envelope(c, 0, 3, 14, 9, WHITE if step else PAPER, BLUE if step else LGREY)
        out[("sms", step)] = c
    for step in range(5):  # voice mail: 1 waiting, 2 on line 1, 3 on line 2, 4 on both lines
        c = Canvas(15, H)
        col = NAVY if step else LGREY
        c.ring(3.5, 6.5, 3.5, col, 2), c.ring(11.5, 6.5, 3.5, col, 2)
        c.rect(3, 9, 11, 10, col)
        if step >= 2:
            c.rect(5, 8, 9, 13, WHITE)
            c.tiny({2: "1", 3: "2", 4: "+"}[step], 6, 9, RED)
        out[("voicemail", step)] = c
    for step in range(5):  # calls diverted: 1 all, 2 on line 1, 3 on line 2, 4 on both lines
        c = Canvas(15, H)
        col = BLUE if step else LGREY
        c.rect(0, 9, 7, 10, col)
        c.line(6, 10, 10, 4, col, 2)
        c.poly([(8, 2), (13, 2), (13, 7)], col)
        if step >= 2:
            c.tiny({2: "1", 3: "2", 4: "+"}[step], 0, 2, RED)
        out[("divert", step)] = c
    for step in range(3):  # the tariff zone: 1 home zone, 2 city zone
        c = Canvas(11, H)
        if step == 1:
            c.poly([(0, 6), (5, 1), (10, 6)], ORANGE), c.rect(1, 6, 9, 12, ORANGE), c.rect(4, 8, 6, 12, WHITE)
        elif step == 2:
            c.rect(0, 5, 3, 12, PURPLE), c.rect(4, 2, 7, 12, PURPLE), c.rect(8, 7, 10, 12, PURPLE)
            for y in (4, 7, 10):
                c.put(5, y, WHITE), c.put(6, y, WHITE)
        out[("zone", step)] = c
    for step in range(5):  # the alert: 0 ring, 1 vibrate, 2 quiet with vibration, 3 ring and vibrate, 4 silent
        c = Canvas(13, H)
        if step in (0, 3, 4):
            bell(c, 6.5 if step != 3 else 8, 1, 11 if step != 3 else 9, BLACK if step != 4 else DGREY)
        if step in (1, 2):
            c.frame(4, 1, 8, 12, BLACK), c.rect(5, 2, 7, 9, SKY), c.put(6, 11, BLACK)
            for y in (3, 7):
                c.line(2, y, 1, y + 2, BLACK), c.line(1, y + 2, 2, y + 4, BLACK)
                c.line(10, y, 11, y + 2, BLACK), c.line(11, y + 2, 10, y + 4, BLACK)
        if step == 3:
            for y in (2, 7):
                c.line(1, y, 0, y + 2, BLACK), c.line(0, y + 2, 1, y + 4, BLACK)
        if step in (2, 4):
            c.line(0, 13, 12, 0, RED, 2)
        out[("alert", step)] = c
    for step in range(5):  # the battery: 0 empty, 1..4 bars
        c = Canvas(15, H)
        line = RED if step == 0 else BLACK
        c.frame(0, 3, 12, 11, line), c.rect(13, 5, 14, 9, line)
        c.rect(1, 4, 11, 10, WHITE)
        for b in range(step):
            c.rect(2 + 3 * b, 5, 3 + 3 * b, 9, GREEN if step > 1 else ORANGE)
        out[("battery", step)] = c
    for c in out.values():
        halo(c)
    return out


def halo(c):
    """A near-white rim around the dark strokes of an indicator: the bar is light on the light skin
    and under the wallpaper, black on the dark one, and the strokes read on both."""
    dark = [[False] * c.w for _ in range(c.h)]
    for y in range(c.h):
        for x in range(c.w):
            v = c.get(x, y)
            dark[y][x] = v != MAGENTA and v[0] * 3 + v[1] * 6 + v[2] < 900
    for y in range(c.h):
        for x in range(c.w):
            if c.get(x, y) != MAGENTA:
                continue
            if any(0 <= y + dy < c.h and 0 <= x + dx < c.w and dark[y + dy][x + dx]
                   for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1))):
                c.put(x, y, hexc(0xE0E8F0))


# ---- The main menu's nine items ---------------------------------------------------------------

def item_picture(i, s, hi):
    """Main-menu item i drawn on an s x s canvas (s about 24); hi: the highlighted colours."""
    c = Canvas(s, s)
    k = s / 24.0

    def P(v):
        return int(round(v * k))

    ink = BLACK
    if i == 0:  # phonebook: a book with a person on its cover
        c.round_rect(P(4), P(2), P(21), P(22), BROWN if hi else GREY)
        c.rect(P(4), P(2), P(6), P(22), DRED if hi else DGREY)
        c.disc(P(14), P(9), P(3), CREAM), c.poly([(P(9), P(19)), (P(11), P(14)), (P(17), P(14)), (P(19), P(19))],
                                                  CREAM)
    elif i == 1:  # call services: a receiver with a star of services
        handset(c, P(2), P(5), P(17), GREEN if hi else GREY)
        c.disc(P(18), P(6), P(4), YELLOW if hi else LGREY)
        c.tiny("+", P(17) - 1, P(4) - 1, ink)
    elif i == 2:  # call log: a list with the arrows of calls in and out
        c.rect(P(3), P(2), P(20), P(22), WHITE), c.frame(P(3), P(2), P(20), P(22), ink)
        for r in range(4):
            c.rect(P(9), P(5 + r * 4), P(17), P(6 + r * 4), GREY)
        c.poly([(P(5), P(5)), (P(8), P(6.5)), (P(5), P(8))], GREEN if hi else DGREY)
        c.poly([(P(8), P(9)), (P(5), P(10.5)), (P(8), P(12))], RED if hi else DGREY)
        c.poly([(P(5), P(13)), (P(8), P(14.5)), (P(5), P(16))], BLUE if hi else DGREY)
    elif i == 3:  # organiser: a calendar page
        c.rect(P(2), P(4), P(21), P(22), WHITE), c.frame(P(2), P(4), P(21), P(22), ink)
        c.rect(P(2), P(4), P(21), P(8), RED if hi else GREY)
        c.rect(P(6), P(2), P(7), P(6), ink), c.rect(P(16), P(2), P(17), P(6), ink)
        for r in range(3):
            for q in range(4):
                c.rect(P(4 + q * 4.5), P(11 + r * 3.5), P(5.5 + q * 4.5), P(12 + r * 3.5), ink)
    elif i == 4:  # messages: an envelope
        envelope(c, P(1), P(5), P(22), P(15), WHITE, BLUE if hi else DGREY)
    elif i == 5:  # internet: a globe
        c.disc(P(12), P(12), P(10), SKY if hi else LGREY)
        c.ring(P(12), P(12), P(10), NAVY if hi else DGREY)
        c.poly([(P(6), P(6)), (P(12), P(5)), (P(11), P(12)), (P(6), P(14))], GREEN if hi else GREY)
        c.poly([(P(14), P(13)), (P(19), P(12)), (P(17), P(19)), (P(14), P(19))], GREEN if hi else GREY)
        c.hline(P(2), P(22), P(12), NAVY if hi else DGREY)
    elif i == 6:  # multimedia: a picture and a note
        c.rect(P(1), P(3), P(15), P(15), WHITE), c.frame(P(1), P(3), P(15), P(15), ink)
        c.poly([(P(2), P(14)), (P(7), P(8)), (P(11), P(14))], GREEN if hi else GREY)
        c.disc(P(11), P(7), P(2), YELLOW if hi else LGREY)
        col = PURPLE if hi else DGREY
        c.disc(P(15), P(20), P(3), col), c.rect(P(17), P(8), P(18), P(20), col)
        c.rect(P(17), P(8), P(22), P(10), col)
    elif i == 7:  # FM radio: a radio with its aerial
        c.line(P(6), P(9), P(18), P(1), ink)
        c.round_rect(P(1), P(9), P(22), P(22), ORANGE if hi else GREY)
        c.disc(P(7), P(16), P(4), DGREY), c.disc(P(7), P(16), P(2), LGREY)
        c.rect(P(13), P(12), P(20), P(14), WHITE), c.rect(P(13), P(17), P(20), P(19), DGREY)
    else:  # settings: a spanner over a cog
        col = GREY if not hi else hexc(0x607080)
        for a in range(8):
            t = a * math.pi / 4
            c.disc(P(12) + P(8) * math.cos(t), P(12) + P(8) * math.sin(t), P(2.5), col)
        c.disc(P(12), P(12), P(8), col), c.disc(P(12), P(12), P(3), MAGENTA)
        c.line(P(4), P(21), P(15), P(10), ORANGE if hi else DGREY, max(2, P(3)))
    return c


def menu_background():
    c = Canvas(128, 90, WHITE)
    for y in range(90):
        for x in range(128):
            c.put(x, y, snap((216 - y // 3, 228 - y // 4, 248)))
    for x in (42, 85):
        c.vline(x, 0, 89, hexc(0xA0B0D0))
    for y in (30, 60):
        c.hline(0, 127, y - 1 if y else y, hexc(0xA0B0D0))
    for i in range(9):
        col, row = i % 3, i // 3
        c.blit(item_picture(i, 22, False), col * 43 + 10, row * 30 + 4)
    return c


def menu_frame(i, f):
    """Frame f (0..3) of item i selected: a tile that lights up while the picture grows."""
    c = Canvas(42, 30, WHITE)
    tile = [hexc(0xB0D0F8), hexc(0x90C0F8), hexc(0x70B0F8), hexc(0xF8D070)][f]
    c.rect(0, 0, 41, 29, tile)
    c.frame(0, 0, 41, 29, NAVY if f == 3 else BLUE)
    if f == 3:
        c.frame(1, 1, 40, 28, ORANGE)
    s = [22, 24, 26, 26][f]
    pic = item_picture(i, s, True)
    c.blit(pic, (42 - s) // 2, (30 - s) // 2 - (1 if f == 2 else 0))
    return c


# ---- The icon table's pictures ----------------------------------------------------------------

def icons(font):
    out = {}

    def new(name, w, h, bg=MAGENTA):
        c = Canvas(w, h, bg)
        out[name] = c
        return c

    # The grid's background (both names share one picture) and the FM radio's.
    out["menu_background"] = menu_background()
    c = new("fm_background", 128, 90, WHITE)
    for y in range(90):
        c.hline(0, 127, y, snap((40, 40 + y // 2, 90 + y)))
    c.round_rect(8, 16, 119, 58, hexc(0x101820))
    c.frame(8, 16, 119, 58, hexc(0x80A0C0))
    for x in range(12, 117, 5):
        c.vline(x, 50, 54 if (x - 12) % 10 else 56, hexc(0x80A0C0))
    c.text(font, "FM", 14, 20, hexc(0x80F080))
    # The alarm's ringing band: a big clock between bells on a warm field.
    c = new("alarm_out_01", 128, 49, WHITE)
    for y in range(49):
        c.hline(0, 127, y, snap((248, 232 - y, 200 - y * 2)))
    clock(c, 64, 25, 20, WHITE, BLACK, RED)
    for a in range(12):
        t = a * math.pi / 6
        c.put(64 + 17 * math.cos(t), 25 + 17 * math.sin(t), DGREY)
    bell(c, 22, 8, 26, ORANGE), bell(c, 106, 8, 26, ORANGE)
    for k in range(3):
        c.line(34 + 3 * k, 10 + 2 * k, 37 + 3 * k, 8 + 2 * k, DGREY)

    # The in-call mark and the predictive-text, input-mode and message-editor marks (16 x 13); their
    # lettering is a near white, as the band's raster operation leaves pure white out.
    LETTER = hexc(0xF0F0F0)
    handset(new("incall", 16, 16), 1, 1, 14, GREEN)
    for name, label, col in (("t9_quick", "T9", BLUE), ("t9_abc", "Abc", DGREEN), ("t9_number", "123", NAVY),
                             ("t9_symbol", "@#", PURPLE), ("t9_caps", "ABC", DGREEN)):
        c = new(name, 16, 13)
        c.round_rect(0, 0, 15, 12, col)
        c.tiny(label, (16 - tiny_width(label)) // 2, 4, LETTER)
    c = new("t9_shift", 16, 13)
    c.round_rect(0, 0, 15, 12, DGREEN)
    c.poly([(8, 1), (13, 6), (10, 6), (10, 11), (6, 11), (6, 6), (3, 6)], LETTER)
    c = new("t9_symbox_02", 16, 13)
    c.round_rect(0, 0, 15, 12, PURPLE)
    c.tiny("!?", 4, 4, LETTER)
    c = new("mg4_nbchar", 16, 13)
    c.tiny("abc", 1, 3, BLACK), c.hline(1, 14, 10, BLUE)
    c = new("mg4_nbpage", 16, 13)
    c.rect(2, 0, 11, 12, WHITE), c.frame(2, 0, 11, 12, BLACK), c.rect(5, 3, 13, 12, WHITE)
    c.frame(5, 3, 13, 12, BLACK)
    for y in (5, 7, 9):
        c.hline(7, 11, y, GREY)
    c = new("mg4_chstyle", 16, 13)
    c.text(font, "A", 0, -2, BLACK), c.text(font, "a", 7, -2, BLUE)

    # Radio buttons and check boxes.
    for name, on, size in (("radio_on", True, (14, 15)), ("radio_off", False, (14, 15)),
                           ("listindex_radio_on_16", True, (16, 16)), ("listindex_radio_off_16", False, (16, 16))):
        w, h = size
        c = new(name, w, h)
        c.disc((w - 1) / 2, (h - 1) / 2, 5.5, WHITE), c.ring((w - 1) / 2, (h - 1) / 2, 6, DGREY)
        if on:
            c.disc((w - 1) / 2, (h - 1) / 2, 3, BLUE)
    for name, on in (("listindex_check_on_16", True), ("listindex_check_off_16", False),
                     ("listindex_check_on_13", True), ("listindex_check_off_13", False)):
        c = new(name, 16, 16)
        o = 1 if name.endswith("16") else 3
        e = 14 if name.endswith("16") else 12
        c.rect(o, o, e, e, WHITE), c.frame(o, o, e, e, DGREY)
        if on:
            check(c, o + 2, o + 3, GREEN if o == 1 else DGREEN)
    c = new("listindex_none_16", 16, 16)
    c.disc(7.5, 7.5, 2.5, GREY)

    # The organiser's marks.
    c = new("alarm_16", 16, 16)
    clock(c, 7.5, 8.5, 6.5, WHITE, BLACK, RED), c.disc(2, 2, 2, RED), c.disc(13, 2, 2, RED)
    c = new("noalarm_16", 16, 16)
    clock(c, 7.5, 8.5, 6.5, WHITE, GREY, GREY), c.line(1, 15, 14, 1, RED, 2)
    c = new("callnum_16", 16, 16)
    handset(c, 0, 0, 10, GREEN), c.tiny("#", 9, 9, BLACK), c.tiny("1", 12, 9, BLACK)
    c = new("worldmap_2", 16, 16)
    c.disc(7.5, 7.5, 7, SKY), c.ring(7.5, 7.5, 7, NAVY)
    c.poly([(3, 3), (7, 2), (7, 8), (2, 9)], GREEN), c.poly([(9, 8), (13, 7), (12, 13), (9, 13)], GREEN)
    c = new("worldtime_dst", 16, 16)
    c.disc(7.5, 7.5, 4, YELLOW)
    for a in range(8):
        t = a * math.pi / 4
        c.line(7.5 + 5 * math.cos(t), 7.5 + 5 * math.sin(t), 7.5 + 7 * math.cos(t), 7.5 + 7 * math.sin(t), ORANGE)

    # Numbered list marks: a badge with the number (00 and 01..30) and the badges' backs.
    def badge(c, col, ring):
        c.round_rect(0, 1, 13, 14, col)
        c.frame(1, 2, 12, 13, ring)

    # The number backs: a ring around the number's place (their top left pixel is the key colour the
    # rows draw them with: the rest of the field lets the row through).
    new("set02_numback", 14, 15).frame(0, 1, 13, 14, hexc(0x90A0C0))
    new("set02_numback_active", 14, 15).frame(0, 1, 13, 14, hexc(0xF8C080))
    for n in list(range(1, 31)) + [0]:
        c = new("listindex_number_%02d" % n, 14, 15)
        badge(c, NAVY, BLUE)
        label = "%d" % n if n < 10 else "%02d" % n
        c.tiny(label, (14 - tiny_width(label)) // 2, 5, WHITE)

    # The value arrows at a setting's sides, the scroll bar tracks, the message arrows.
    # The value bubble's round ends: its outline and body colours over its 20 rows, the outline
    # rounded off at the corners.
    for name, edge in (("set02_value_left", 0), ("set02_value_right", 1)):
        c = new(name, 2, 22)
        c.rect(0, 0, 1, 19, hexc(0x9C3C00))
        c.rect(1 - edge, 1, 1 - edge, 18, hexc(0xF89C38))
        c.put(edge, 0, hexc(0xF0F0F0)), c.put(edge, 19, hexc(0xF0F0F0))
    for name, h in (("scroll_bg_02", 120), ("scroll_bg_long", 126)):
        c = new(name, 4, h, hexc(0xE0E8F0))
        c.vline(0, 0, h - 1, hexc(0xB0B8C8)), c.vline(3, 0, h - 1, hexc(0xB0B8C8))
        for y in range(2, h - 2, 4):
            c.put(1, y, hexc(0xC8D0E0)), c.put(2, y + 2, hexc(0xC8D0E0))
    for name, left, on in (("sms_arrow_left_off", True, False), ("sms_arrow_left_on", True, True),
                           ("sms_arrow_right_off", False, False), ("sms_arrow_right_on", False, True)):
        c = new(name, 8, 8)
        (arrow_left if left else arrow_right)(c, 1, 0, 5, 7, BLUE if on else LGREY)
    for name, left, on in (("set02_sms_inbox_left_arrow", True, True), ("set02_sms_inbox_right_arrow", False, True),
                           ("set02_sms_inbox_left_no_arrow", True, False),
                           ("set02_sms_inbox_right_no_arrow", False, False)):
        c = new(name, 9, 38)
        c.round_rect(0, 0, 8, 37, hexc(0xD0D8E8) if on else hexc(0xE8ECF0))
        if on:
            (arrow_left if left else arrow_right)(c, 2, 13, 4, 11, NAVY)
    c = new("set02_sms_inbox_line", 104, 2)
    c.hline(0, 103, 0, BLUE), c.hline(0, 103, 1, SKY)

    # Ring volume steps, the idle's vibration mark.
    for name in ("idle_ring_vol_vib", "idle_ring_set02_vol_vib"):
        c = new(name, 16, 16)
        c.frame(5, 1, 10, 14, BLACK), c.rect(6, 2, 9, 11, SKY)
        for y in (3, 8):
            c.line(3, y, 2, y + 2, BLACK), c.line(2, y + 2, 3, y + 4, BLACK)
            c.line(12, y, 13, y + 2, BLACK), c.line(13, y + 2, 12, y + 4, BLACK)
    for v in range(1, 6):
        c = new("ring_set02_vol%02d" % v, 16, 16)
        speaker(c, 0, 4, 8, BLACK)
        for b in range(5):
            c.rect(7 + 2 * b, 12 - 2 * b, 7 + 2 * b, 13, GREEN if b < v else LGREY)

    # Message sending, envelopes, the progress ends, the call-log directions, WAP push marks.
    c = new("sms_sending_back", 16, 16)
    envelope(c, 0, 3, 12, 9, WHITE, BLUE), arrow_right(c, 11, 6, 4, 6, GREEN)
    c = new("sms_sending_bar_bg", 16, 16, hexc(0xD0D8E8))
    c.frame(0, 5, 15, 10, GREY)
    envelope(new("sms_envelope_icon_close", 16, 16), 0, 3, 16, 11, WHITE, BLUE)
    envelope(new("sms_envelope_icon_open", 16, 16), 0, 1, 16, 14, CREAM, BLUE, True)  # read: the paper shows
    c = new("sms_envelope_icon_question", 16, 16)
    envelope(c, 0, 3, 16, 11, CREAM, BLUE), c.rect(9, 6, 15, 14, RED), c.tiny("?", 11, 8, WHITE)
    c = new("progress_left", 5, 5)
    arrow_left(c, 0, 0, 4, 4, BLUE)
    c = new("progress_right", 5, 5)
    arrow_right(c, 0, 0, 4, 4, BLUE)
    for name, col, out_ in (("dir_missedcall", RED, False), ("dir_received_call", GREEN, False),
                            ("dir_dialled_call", BLUE, True)):
        c = new(name, 16, 16)
        handset(c, 0, 4, 11, DGREY)
        if out_:
            c.line(9, 7, 14, 2, col, 2), c.poly([(10, 1), (15, 1), (15, 6)], col)
        else:
            c.line(14, 1, 9, 6, col, 2), c.poly([(8, 2), (8, 7), (13, 7)], col)
        if name == "dir_missedcall":
            c.tiny("!", 12, 9, RED)
    c = new("wap_push_read", 16, 16)
    envelope(c, 0, 1, 16, 14, WHITE, GREY, True), c.tiny("@", 6, 9, GREY)
    c = new("wap_push_to_be_read", 16, 16)
    envelope(c, 0, 3, 16, 11, WHITE, PURPLE), c.tiny("@", 6, 8, PURPLE)

    # The display contrast steps: a half-filled disc beside rising bars.
    for prefix, back in (("lcd_contrast0", "lcd_contrast_back"), ("lcd_contrast", "lcd_contrast_bg")):
        c = new(back, 16, 16)
        c.disc(7.5, 7.5, 7, WHITE), c.ring(7.5, 7.5, 7, BLACK)
        for y in range(16):
            for x in range(8, 16):
                if c.get(x, y) == WHITE:
                    c.put(x, y, BLACK)
        for v in range(1, 6):
            c = new("%s%d" % (prefix, v), 16, 16)
            for b in range(5):
                c.rect(1 + 3 * b, 14 - 3 * b - 2, 2 + 3 * b, 14, snap((40 * (b + 1), 40 * (b + 1), 40 * (b + 1)))
                       if b < v else LGREY)

    # The FM radio's marks and volume steps.
    c = new("fm_left_arrow", 16, 16)
    arrow_left(c, 1, 3, 6, 10, hexc(0x80F080)), arrow_left(c, 7, 3, 6, 10, hexc(0x80F080))
    c = new("fm_right_arrow", 16, 16)
    arrow_right(c, 2, 3, 6, 10, hexc(0x80F080)), arrow_right(c, 8, 3, 6, 10, hexc(0x80F080))
    c = new("fm_power_on", 16, 16)
    c.ring(7.5, 8.5, 6, GREEN, 2), c.rect(6, 0, 9, 3, MAGENTA), c.rect(7, 0, 8, 8, GREEN)
    for name, mute in (("fm_earphone", False), ("fm_earphone_mute", True)):
        c = new(name, 16, 16)
        c.ring(7.5, 8, 6, WHITE, 2), c.rect(0, 8, 15, 15, MAGENTA)
        c.round_rect(0, 8, 4, 14, WHITE), c.round_rect(11, 8, 15, 14, WHITE)
        if mute:
            c.line(0, 15, 15, 0, RED, 2)
    for name, mute in (("fm_speaker", False), ("fm_speaker_mute", True)):
        c = new(name, 16, 16)
        speaker(c, 1, 3, 10, WHITE)
        if mute:
            cross(c, 10, 5, 14, 10, RED, 2)
        else:
            c.ring(5, 8, 7, WHITE), c.rect(0, 0, 9, 15, MAGENTA), speaker(c, 1, 3, 10, WHITE)
    for v in range(11):
        c = new("fm_vol_%d" % v, 16, 16)
        c.tiny("%d" % v, 0 if v < 10 else 0, 6, WHITE)
        for b in range(10):
            if b < v:
                c.vline(6 + b, 13 - b, 13, hexc(0x80F080))
            else:
                c.put(6 + b, 13, GREY)
    for prefix, ink in (("fm_set_vol_", BLACK), ("fm_set_vol_idle_", DGREY)):
        for v in range(11):
            c = new("%s%dw" % (prefix, v), 16, 16)
            speaker(c, 0, 1, 7, ink)
            for b in range(10):
                h = 1 + b // 2
                col = (GREEN if prefix == "fm_set_vol_" else SKY) if b < v else LGREY
                c.vline(6 + b, 15 - h - 2, 15, col)
    c = new("whisper", 16, 16)
    c.disc(6, 7, 5, CREAM), c.ring(6, 7, 5, BLACK), c.disc(8, 7, 1, BLACK)
    c.line(11, 6, 14, 4, GREY), c.line(11, 8, 14, 8, GREY), c.line(11, 10, 14, 12, GREY)

    # The widgets' own pictures: popup frame and bands, report box, title bar, soft-key marks.
    # (flat bands: the widgets write their texts on them in one colour)
    c = new("popup", 122, 105, hexc(0x303030))
    c.rect(2, 2, 119, 102, hexc(0xE0E0E0))
    new("popup_title", 122, 21, hexc(0x0050A0))
    new("popup_soft", 122, 21, hexc(0x808080))
    c = new("report", 102, 64, BLACK)
    c.rect(1, 1, 100, 62, hexc(0xC0E0F8))
    new("title_bar", 128, 21, hexc(0x4080C0))
    c = new("exit", 12, 13)  # a bent back arrow, black (drawn white by its raster operation)
    c.poly([(0, 4), (5, 0), (5, 8)], BLACK)
    c.rect(5, 3, 9, 5, BLACK), c.rect(9, 3, 11, 11, BLACK), c.rect(4, 10, 11, 12, BLACK)
    for name, col in (("mute", ORANGE), ("mute_black", hexc(0x202020))):
        c = new(name, 14, 15)
        speaker(c, 0, 2, 11, col)
        cross(c, 8, 5, 13, 10, col, 2)
    c = new("helpinfo", 14, 15)
    c.disc(6.5, 7, 6.5, GREEN), c.text(font, "?", 3, -1, WHITE)

    # The popup and report watermarks: a large pale sign of the popup's kind.
    def watermark(name, draw):
        c = new("wm_" + name, 118, 72)
        draw(c)

    # (each inside the 40 x 40 square at (39, 16), clear of the popup's text lines above and below it)
    def sign(c, col, rim):
        c.disc(58.5, 35.5, 19, col), c.ring(58.5, 35.5, 19, rim, 2)

    def big_tiny(c, s, col, scale=5):
        c.tiny(s, 59 - tiny_width(s, scale) // 2, 36 - 5 * scale // 2, col, scale)

    watermark("info", lambda c: (sign(c, hexc(0xC8E0F8), hexc(0x80B0F0)), big_tiny(c, "!", hexc(0x80B0F0))))
    watermark("warning", lambda c: (c.poly([(58.5, 16), (78, 55), (39, 55)], hexc(0xF8E0A0)),
                                    big_tiny(c, "!", hexc(0xE8B040), 4)))
    watermark("error", lambda c: (sign(c, hexc(0xF8C8C8), hexc(0xF09090)),
                                  cross(c, 49, 26, 67, 44, hexc(0xF09090), 4)))

    def padlock(c, open_, body, rim):
        c.ring(58.5, 28, 10, rim, 3)
        if open_:
            c.rect(59, 17, 70, 29, MAGENTA)
        c.rect(44, 30, 73, 55, body), c.frame(44, 30, 73, 55, rim)
        c.disc(58.5, 40, 3, rim), c.rect(57, 40, 60, 50, rim)

    watermark("locked", lambda c: padlock(c, False, hexc(0xE8D8A8), hexc(0xB8A060)))
    watermark("unlocked", lambda c: padlock(c, True, hexc(0xC8E8C0), hexc(0x80B878)))

    def change(c):
        c.ring(58.5, 35.5, 17, hexc(0xC8A8F0), 5)
        c.rect(59, 17, 78, 35, MAGENTA)
        c.poly([(59, 16), (70, 22), (59, 29)], hexc(0xC8A8F0))
        c.rect(39, 36, 58, 55, MAGENTA)
        c.poly([(58, 42), (47, 49), (58, 55)], hexc(0xC8A8F0))

    watermark("change", change)
    watermark("question", lambda c: (sign(c, hexc(0xC0F0F0), hexc(0x70D0D0)), big_tiny(c, "?", hexc(0x70D0D0))))
    return out


# ---- The animation table and the organiser's pictures -----------------------------------------

def animations(font):
    out = {}
    n = 0
    for i in range(9):
        for f in range(4):
            out["ani_%d" % n] = menu_frame(i, f)
            n += 1

    def full(bg_top, bg_bottom, label, draw=None):
        c = Canvas(128, 128, WHITE)
        for y in range(128):
            t = y / 127
            c.hline(0, 127, y, snap(tuple(int(a + (b - a) * t) for a, b in zip(bg_top, bg_bottom))))
        if draw:
            draw(c)
        if label:
            c.text(font, label, (128 - text_width(font, label)) // 2, 96, WHITE)
        return c

    def phone(c, x, y, lit):
        c.round_rect(x, y, x + 27, y + 60, hexc(0x283040))
        c.rect(x + 3, y + 6, x + 24, y + 28, hexc(0xA0D8F8) if lit else hexc(0x405060))
        for r in range(4):
            for k in range(3):
                c.rect(x + 4 + k * 7, y + 33 + r * 6, x + 8 + k * 7, y + 36 + r * 6, LGREY)

    out["ani_36"] = full((0, 40, 120), (0, 160, 220), "", lambda c: phone(c, 50, 20, False))
    out["ani_37"] = full((0, 40, 120), (0, 160, 220), "Welcome", lambda c: phone(c, 50, 20, True))
    out["ani_38"] = full((60, 60, 80), (10, 10, 20), "Goodbye", lambda c: phone(c, 50, 20, True))
    out["ani_39"] = full((60, 60, 80), (10, 10, 20), "", lambda c: phone(c, 50, 20, False))

    # The default wallpaper: a plain field of light sky blue under the idle screen's black texts.
    out["ani_40"] = Canvas(128, 128, snap((0xA8, 0xD8, 0xF8)))

    def call_band(h, draw):
        c = Canvas(128, h, WHITE)
        for y in range(h):
            c.hline(0, 127, y, snap((230 - y, 240 - y, 250)))
        draw(c)
        return c

    def calling(f):
        def d(c):
            handset(c, 48, 12, 32, GREEN)
            for k in range(3 if f else 2):
                c.ring(84, 14, 6 + 5 * k, GREEN if f else DGREEN)
        return d

    out["ani_41"] = call_band(60, calling(0))
    out["ani_42"] = call_band(60, calling(1))
    out["ani_43"] = call_band(60, lambda c: (handset(c, 48, 12, 32, BLUE), c.ring(40, 14, 8, BLUE),
                                            c.ring(40, 14, 13, BLUE)))
    out["ani_44"] = call_band(65, lambda c: (envelope(c, 36, 14, 56, 36, WHITE, BLUE),
                                            arrow_right(c, 96, 22, 16, 20, GREEN)))
    out["ani_45"] = call_band(60, lambda c: (handset(c, 48, 12, 32, GREEN), c.tiny("+", 84, 8, GREEN, 3)))
    # The waiting animation: a dot going round four places.
    for f in range(4):
        c = Canvas(16, 16)
        for k in range(4):
            x, y = [(4, 4), (11, 4), (11, 11), (4, 11)][k]
            c.disc(x, y, 3, BLUE if k == f else LGREY)
        out["wait_%d" % f] = c
    # The static reports' animated icons, 14 x 15: a turning wheel (5 frames), an hourglass (2), then
    # the information, saving and deleting reports' (2 each); drawn over the report without white.
    LETTER = hexc(0xF0F0F0)
    k = 0
    for f in range(5):
        c = Canvas(14, 15)
        for a in range(5):
            t = (a * 72 - f * 72 - 90) * math.pi / 180
            c.disc(6.5 + 4.5 * math.cos(t), 7 + 4.5 * math.sin(t), 1.6, BLUE if a == 0 else LGREY)
        out["report_icon_%d" % k] = c
        k += 1
    for f in range(2):
        c = Canvas(14, 15)
        c.hline(2, 11, 0, BROWN), c.hline(2, 11, 14, BROWN)
        c.poly([(3, 1), (11, 1), (7, 7.5)], hexc(0xC8E0F8)), c.poly([(3, 14), (11, 14), (7, 7.5)], hexc(0xC8E0F8))
        if f == 0:
            c.poly([(4, 2), (10, 2), (7, 6)], YELLOW)
        else:
            c.poly([(4, 13), (10, 13), (7, 10)], YELLOW)
        c.vline(7, 7, 12, YELLOW)
        out["report_icon_%d" % k] = c
        k += 1
    for f in range(2):  # information: an "i" on a disc that pulses
        c = Canvas(14, 15)
        c.disc(6.5, 7, 6 if f == 0 else 5, BLUE)
        c.rect(6, 3, 7, 4, LETTER), c.rect(6, 6, 7, 11, LETTER), c.hline(5, 8, 11, LETTER)
        out["report_icon_%d" % k] = c
        k += 1
    for f in range(2):  # saving: a diskette, an arrow going into it
        c = Canvas(14, 15)
        c.rect(1, 4, 12, 14, NAVY), c.rect(4, 4, 9, 7, LGREY), c.rect(3, 10, 10, 14, LETTER)
        c.poly([(4, 0 + f * 2), (10, 0 + f * 2), (7, 4 + f * 2)], GREEN)
        out["report_icon_%d" % k] = c
        k += 1
    for f in range(2):  # deleting: a bin, its lid lifted then shut
        c = Canvas(14, 15)
        c.poly([(2, 5), (12, 5), (11, 14), (3, 14)], DGREY)
        for x in (5, 7, 9):
            c.vline(x, 7, 12, LGREY)
        lid = 1 if f == 0 else 3
        c.rect(1, lid, 12, lid + 1, DGREY), c.rect(5, lid - 1, 8, lid - 1, DGREY)
        out["report_icon_%d" % k] = c
        k += 1
    c = Canvas(16, 16)  # the still for pictures without their own
    c.rect(0, 0, 15, 15, WHITE), c.frame(0, 0, 15, 15, GREY)
    c.poly([(1, 14), (6, 7), (10, 14)], GREEN), c.disc(11, 5, 2, YELLOW)
    out["still"] = c
    for line in (1, 2):  # the line in use during a call, drawn over the call picture (copied, no transparency)
        c = Canvas(14, 15, hexc(0xE6F0F8))
        c.round_rect(0, 1, 13, 13, NAVY)
        c.tiny("L", 2, 5, WHITE), c.tiny(str(line), 8, 5, WHITE)
        out["als_line%d" % line] = c
    c = Canvas(64, 44)  # no SIM: a SIM card struck through
    c.poly([(12, 2), (46, 2), (52, 8), (52, 42), (12, 42)], hexc(0xE8C040))
    c.rect(20, 12, 40, 32, hexc(0xC09030)), c.frame(20, 12, 40, 32, hexc(0x806020))
    c.hline(20, 40, 22, hexc(0x806020)), c.vline(30, 12, 32, hexc(0x806020))
    c.line(6, 40, 58, 4, RED, 4)
    out["nosim"] = c

    # The organiser's calculator: its background, operator marks, point mark and the weekday band.
    c = Canvas(128, 90, WHITE)
    for y in range(90):
        c.hline(0, 127, y, snap((232 - y // 2, 236 - y // 2, 240)))
    c.round_rect(4, 2, 123, 20, WHITE), c.frame(4, 2, 123, 20, hexc(0x98A0B8))
    for r in range(4):
        for k in range(4):
            x, y = 8 + k * 29, 26 + r * 15
            c.round_rect(x, y, x + 25, y + 12, hexc(0xC8D0E0))
            c.hline(x + 1, x + 24, y + 12, hexc(0x98A0B8))
    out["org_0"] = c
    for k, s in enumerate("+-x/()="):
        c = Canvas(9, 9)
        c.round_rect(0, 0, 8, 8, ORANGE)
        c.tiny(s, 3, 2, WHITE)
        out["org_%d" % (k + 1)] = c
    c = Canvas(9, 9)
    c.round_rect(0, 0, 8, 8, ORANGE)
    c.rect(3, 5, 4, 6, WHITE)
    out["org_8"] = c
    c = Canvas(128, 51, WHITE)
    for y in range(51):
        c.hline(0, 127, y, snap((224, 232, 248 - y)))
    for d in range(7):
        c.round_rect(2 + d * 18, 30, 16 + d * 18, 46, hexc(0xB0C0E0))
    out["org_9"] = c
    return out


def sheet(font, pics, path):
    """One PNG with every picture, twice its size, on a grey field and its name in Unifont under it."""
    names = sorted(pics)
    W, x, y, rowh = 1280, 4, 4, 0
    place = []
    for n in names:
        p = pics[n]
        w = max(2 * p.w, text_width(font, n)) + 8
        h = 2 * p.h + 18
        if x + w > W:
            x, y, rowh = 4, y + rowh + 6, 0
        place.append((n, x, y))
        x += w
        rowh = max(rowh, h)
    c = Canvas(W, y + rowh + 6, hexc(0xB8B8B8))
    for n, x, y in place:
        p = pics[n]
        c.rect(x - 1, y - 1, x + 2 * p.w, y + 2 * p.h, hexc(0x909090))
        for py in range(p.h):
            for px in range(p.w):
                v = p.p[py * p.w + px]
                if v != MAGENTA:
                    c.rect(x + 2 * px, y + 2 * py, x + 2 * px + 1, y + 2 * py + 1, v)
        c.text(font, n, x, y + 2 * p.h + 1, BLACK)
    c.save(path)


def load_font(path):
    font = {}
    with open(path) as f:
        for line in f:
            cp, _, bits = line.strip().partition(":")
            if int(cp, 16) < 0x3000:
                font[int(cp, 16)] = bits
    return font


def all_pictures(font):
    pics = {}
    for (name, step), c in indicators().items():
        pics["ind_%s_%d" % (name, step)] = c
    pics.update(icons(font))
    pics.update(animations(font))
    return pics


def main():
    out = sys.argv[1]
    font = load_font(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    pics = all_pictures(font)
    for name, c in pics.items():
        c.save(os.path.join(out, name + ".png"))
    if len(sys.argv) > 3:
        sheet(font, pics, sys.argv[3])


if __name__ == "__main__":
    main()
