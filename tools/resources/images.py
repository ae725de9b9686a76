"""The pictures: buttons, panels, board, pieces, dice and the small parts.
Each function draws on a Canvas in points; Writer.picture writes both scales."""

import math
import random

from . import geometry as g
from .art import darker, lighter, mix

INK = (58, 46, 92)
SKY_TOP, SKY_BOTTOM = (120, 206, 255), (186, 240, 255)
STYLES = {  # button colour styles
    "orange": (255, 150, 40),
    "green": (60, 190, 90),
    "blue": (60, 140, 235),
    "pink": (240, 90, 150),
    "purple": (140, 100, 220),
}


def button(color, state):
    def draw(c):
        w, h = c.w, c.h
        r = h / 2
        base = color if state != "disabled" else (170, 170, 178)
        if state == "press":
            base = darker(base, 0.15)
        c.shadow((1, 1, w - 1, h - 2), r - 1, offset=1.5 if state != "press" else 0.5, blur=1.2)
        c.rounded((1, 1, w - 1, h - 2), r - 1, fill=darker(base, 0.3) + (255,))
        c.gradient((1, 1, w - 1, h - 4), lighter(base, 0.35), base, radius=r - 1)
        c.rounded((4, 3, w - 4, h / 2), (h / 2 - 3) / 2 + 1, fill=(255, 255, 255, 70))
    return draw


def radio(color, state):
    """A pill of a radio group: muted when not chosen, bright with a white rim
    when chosen; the white caption reads on both."""
    def draw(c):
        w, h = c.w, c.h
        r = h / 2
        if state == "press":
            c.rounded((1, 1, w - 1, h - 1), r - 1, fill=darker(color, 0.3) + (255,))
            c.gradient((2, 2, w - 2, h - 3), color, darker(color, 0.22), radius=r - 2)
            c.rounded((1, 1, w - 1, h - 1), r - 1, outline=(255, 255, 255, 255), width=2)
        else:
            muted = mix(color, (150, 150, 175), 0.6 if state == "normal" else 0.9)
            c.rounded((1, 1, w - 1, h - 1), r - 1, fill=darker(muted, 0.2) + (255,))
            c.rounded((2, 2, w - 2, h - 3), r - 2, fill=muted + (255,))
    return draw


def switch(on):
    def draw(c):
        w, h = c.w, c.h
        r = h / 2
        track = (80, 200, 110) if on else (190, 190, 200)
        c.rounded((1, 1, w - 1, h - 1), r - 1, fill=darker(track, 0.2) + (255,))
        c.rounded((2, 2, w - 2, h - 2), r - 2, fill=track + (255,))
        kx = w - r if on else r
        c.circle(kx, r + 0.5, r - 3, fill=(40, 40, 80, 60))
        c.circle(kx, r, r - 3, fill=(255, 255, 255, 255))
        c.text(r if on else w - r, r, "I" if on else "O", h * 0.42, fill=(255, 255, 255))
    return draw


def panel(c):
    w, h = c.w, c.h
    r = 18 * (w / 300) if w < 400 else 30
    c.shadow((4, 4, w - 4, h - 4), r, offset=3, blur=4, alpha=90)
    c.rounded((4, 2, w - 4, h - 6), r, fill=(255, 160, 60, 255))
    c.gradient((8, 6, w - 8, h - 10), (255, 253, 240), (255, 236, 200), radius=r - 4)


def card(c):
    """A white rounded card behind a page of text."""
    r = 12 * c.w / 300 if c.w < 400 else 20
    c.shadow((2, 2, c.w - 2, c.h - 2), r, offset=2, blur=3)
    c.rounded((2, 2, c.w - 2, c.h - 2), r, fill=(255, 255, 255, 240), outline=(255, 160, 60, 255), width=2)


def backdrop(c):
    c.rect((0, 0, c.w, c.h), (10, 10, 40, 140))


def sky(c, title=None):
    """The friendly background of the menus: sky, clouds and playful dots."""
    c.gradient((0, 0, c.w, c.h), SKY_TOP, SKY_BOTTOM)
    rnd = random.Random(7)
    u = c.w / 320
    for _ in range(14):
        x, y, r = rnd.uniform(0, c.w), rnd.uniform(0, c.h), rnd.uniform(6, 16) * u
        col = g.PLAYERS[rnd.randint(1, 4)][1]
        c.circle(x, y, r, fill=col + (70,))
    for cx, cy in ((0.2, 0.9), (0.8, 0.95), (0.5, 1.0)):
        for dx, rr in ((-40, 38), (0, 52), (45, 36)):
            c.circle(cx * c.w + dx * u, cy * c.h, rr * u, fill=(255, 255, 255, 200))
    if title:
        size = 44 * u
        c.text(c.w / 2 + 2 * u, c.h * 0.14 + 3 * u, title, size, fill=(40, 40, 110, 90))
        c.text(c.w / 2, c.h * 0.14, title, size, fill=(255, 210, 40), outline=(230, 80, 40), stroke=3 * u)


def bar(c, y0, y1):
    c.gradient((0, y0, c.w, y1), (90, 90, 200), (60, 60, 170))


def board(dev):
    """The game screen's background: sky, bars, seat bands and the board drawn
    square by square from the geometry table."""
    def draw(c):
        sky(c)
        bar(c, 0, dev.top_bar)
        bar(c, dev.board_y + dev.board_size + dev.seat_band, dev.height)
        for p in range(1, 5):
            x, y, w, h = dev.seat_panel(p)
            c.rounded((x, y, x + w, y + h), h / 3, fill=(255, 255, 255, 170), outline=g.PLAYERS[p][1] + (255,), width=2 * dev.unit)
        s = dev.square
        bx, by, size = dev.board_x, dev.board_y, dev.board_size
        c.shadow((bx - 3, by - 3, bx + size + 3, by + size + 3), 8 * dev.unit, offset=3, blur=3)
        c.rounded((bx - 3, by - 3, bx + size + 3, by + size + 3), 8 * dev.unit, fill=(90, 60, 160, 255))
        c.rect((bx, by, bx + size, by + size), (255, 250, 235, 255))
        # Base blocks.
        for p, (col, row) in g.BASE_CORNER.items():
            colour = g.PLAYERS[p][1]
            x0, y0 = bx + col * s, by + row * s
            c.rect((x0, y0, x0 + 8 * s, y0 + 8 * s), colour + (255,))
            c.rounded((x0 + s, y0 + s, x0 + 7 * s, y0 + 7 * s), s, fill=(255, 255, 255, 255))
            for k in range(1, 5):
                px, py = dev.base_spot(p, k)
                c.circle(px, py, s * 0.8, fill=lighter(colour, 0.55) + (255,), outline=colour + (255,), width=1.5 * dev.unit)
        # Ring and home-column squares.
        for r, line in enumerate(g.BOARD_TABLE):
            for k, v in enumerate(line):
                if not (1 <= v <= 68 or 310 <= v <= 346):
                    continue
                cx, cy = dev.cell_center(r, k)
                fill = (255, 255, 255)
                if 310 <= v <= 346:
                    fill = lighter(g.PLAYERS[v // 10 - 30][1], 0.15)
                for p in range(1, 5):
                    if v == 17 * p - 16:  # a player's entry square
                        fill = g.PLAYERS[p][1]
                inset = 0.06 * s
                c.rect((cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2), (120, 110, 150, 255))
                c.rect((cx - s / 2 + inset, cy - s / 2 + inset, cx + s / 2 - inset, cy + s / 2 - inset), fill + (255,))
                if v in (1, 18, 35, 52):
                    c.text(cx, cy, "\u2605", s * 0.7, fill=(255, 255, 255))
        # Centre block: four triangles towards the arms.
        cx, cy = dev.board_center
        h = 1.5 * s
        corners = {1: [(-h, h), (h, h)], 2: [(h, h), (h, -h)], 3: [(h, -h), (-h, -h)], 4: [(-h, -h), (-h, h)]}
        for p, pts in corners.items():
            c.polygon([(cx, cy)] + [(cx + a, cy + b) for a, b in pts], g.PLAYERS[p][1] + (255,))
        c.circle(cx, cy, s * 0.55, fill=(255, 255, 255, 200))
    return draw


def piece(colour):
    """A glossy round token: dark rim, a dome lit from the top-left, a shine."""
    def draw(c):
        w = c.w
        m = w / 2
        r = m - 1
        c.circle(m, m + w * 0.05, r, fill=(30, 30, 60, 100))
        c.circle(m, m, r, fill=(255, 255, 255, 255))
        c.circle(m, m, r * 0.88, fill=darker(colour, 0.4) + (255,))
        steps = 10
        for i in range(steps):
            t = i / steps
            rr = r * 0.84 * (1 - t * 0.85)
            c.circle(m - r * 0.18 * t, m - r * 0.2 * t, rr, fill=mix(colour, (255, 255, 255), t * 0.45) + (255,))
        c.ellipse((m - r * 0.55, m - r * 0.62, m + r * 0.1, m - r * 0.25), fill=(255, 255, 255, 190))
    return draw


def winner(colour):
    def draw(c):
        w = c.w
        c.circle(w / 2, w / 2, w / 2 - 1, fill=lighter(colour, 0.6) + (255,), outline=colour + (255,), width=w / 24)
        for i in range(12):
            a = i * math.pi / 6
            c.polygon([(w / 2, w / 2), (w / 2 + math.cos(a - 0.12) * w * 0.45, w / 2 + math.sin(a - 0.12) * w * 0.45),
                       (w / 2 + math.cos(a + 0.12) * w * 0.45, w / 2 + math.sin(a + 0.12) * w * 0.45)], (255, 255, 255, 120))
        piece(colour)(Inset(c, w * 0.22, w * 0.3, w * 0.56))
        c.text(w / 2, w * 0.2, "\u2605", w * 0.28, fill=(255, 200, 30), outline=(200, 110, 20), stroke=w / 64)
    return draw


class Inset:
    """Draws a w x w picture of the circle and ellipse kind inside another
    canvas, with its top-left corner at (x, y)."""

    def __init__(self, c, x, y, w):
        self.c, self.x, self.y, self.w, self.h = c, x, y, w, w

    def circle(self, cx, cy, r, **kw):
        self.c.circle(self.x + cx, self.y + cy, r, **kw)

    def ellipse(self, b, **kw):
        x0, y0, x1, y1 = b
        self.c.ellipse((self.x + x0, self.y + y0, self.x + x1, self.y + y1), **kw)


PIPS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)], 4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
        5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)], 6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}


def die(value, angle=0.0, scale=1.0, blur=False):
    """A white rounded die with red pips, turned by `angle` degrees; the picture
    keeps a transparent border of one tenth of its size."""
    def draw(c):
        w = c.w
        a = math.radians(angle)
        # However it is turned, the die keeps inside the middle 86 %.
        side = min(w * 0.8 * scale, w * 0.86 / (abs(math.cos(a)) + abs(math.sin(a))))
        half = side / 2

        def rot(x, y):
            return (w / 2 + x * math.cos(a) - y * math.sin(a), w / 2 + x * math.sin(a) + y * math.cos(a))

        k = 0.22 * half
        outline = []
        for sx, sy in ((1, 1), (-1, 1), (-1, -1), (1, -1)):
            for t in range(7):
                th = math.radians(90 * t / 6) + {(1, 1): 0, (-1, 1): math.pi / 2, (-1, -1): math.pi, (1, -1): 1.5 * math.pi}[(sx, sy)]
                outline.append(rot(sx * (half - k) + k * math.cos(th), sy * (half - k) + k * math.sin(th)))
        c.polygon([(x, y + w * 0.03) for x, y in outline], (30, 30, 70, 80))
        c.polygon(outline, (255, 255, 255, 235 if blur else 255))
        pip = half * 0.2
        colour = (220, 40, 60) if value != 1 else (240, 60, 80)
        for px, py in PIPS[value]:
            x, y = rot(px * half * 0.52, py * half * 0.52)
            c.circle(x, y, pip * (1.3 if value == 1 else 1), fill=colour + (255,))
    return draw


def spinner(c):
    w = c.w
    for i in range(12):
        a = math.radians(i * 30 - 90)
        t = i / 11
        col = (90, 60, 160, round(50 + 205 * t))
        x, y = w / 2 + math.cos(a) * w * 0.32, w / 2 + math.sin(a) * w * 0.32
        pts = []
        for s in range(12):
            th = math.radians(s * 30)
            lx, ly = math.cos(th) * w * 0.13, math.sin(th) * w * 0.05
            pts.append((x + lx * math.cos(a) - ly * math.sin(a), y + lx * math.sin(a) + ly * math.cos(a)))
        c.polygon(pts, col)


def marker(c):
    c.rounded((0.5, 0.5, c.w - 0.5, c.h - 0.5), c.w / 4, fill=(255, 255, 255, 90))


def dot(colour):
    def draw(c):
        c.circle(c.w / 2, c.h / 2, c.w / 2 - 0.5, fill=lighter(colour, 0.5) + (255,), outline=(255, 255, 255, 255), width=c.w / 8)
    return draw


def glow(colour):
    def draw(c):
        c.rounded((1, 1, c.w - 1, c.h - 1), c.h / 3, fill=lighter(colour, 0.55) + (255,), outline=colour + (255,), width=3 * c.h / 40)
    return draw


def badge(c):
    c.rounded((0, 0, c.w, c.h), c.h / 2, fill=(240, 40, 60, 255), outline=(255, 255, 255, 255), width=c.h / 10)
    c.text(c.w / 2, c.h / 2, "NEW", c.h * 0.55, fill=(255, 255, 255))


def star(c):
    w = c.w
    pts = []
    for i in range(10):
        r = w / 2 if i % 2 == 0 else w / 5
        a = math.radians(i * 36 - 90)
        pts.append((w / 2 + math.cos(a) * r, w / 2 + math.sin(a) * r))
    c.polygon(pts, (255, 255, 255, 255))


def fire(c):
    w = c.w
    for i in range(8, 0, -1):
        c.circle(w / 2, w / 2, w / 2 * i / 8, fill=(255, 255, 255, round(255 * (1 - i / 9) ** 1.5)))


def tile(colour, label):
    def draw(c):
        w = c.w
        c.shadow((2, 2, w - 2, w - 2), w / 6, offset=2, blur=2)
        c.gradient((2, 2, w - 2, w - 2), lighter(colour, 0.3), colour, radius=w / 6)
        c.text(w / 2, w / 2, label, w * 0.42, fill=(255, 255, 255), outline=darker(colour), stroke=w / 40)
    return draw


def strip(colour_top, colour_bottom):
    def draw(c):
        c.gradient((0, 0, c.w, c.h), colour_top, colour_bottom)
    return draw
