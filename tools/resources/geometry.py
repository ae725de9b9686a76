"""Screen sizes and the board geometry shared by the board art and the layout.

Every position is in mock-up points: origin at the top-left of the window, y
growing downwards. The board picture and the placeholders of the game layout
are both computed from BOARD_TABLE and Device.cell_center(), so a piece put on
a placeholder's position stands on the square drawn there.
"""

from dataclasses import dataclass

# The 23 x 23 board layout table of the game (row 0 at the top). 1-68 ring,
# 3p0-3p6 home columns, 4pc finish spots, 2pc base spots, -p base centres.
BOARD_TABLE_TEXT = """
0 0 0 0 0 0 0 0 35 0 0 34 0 0 33 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 36 0 0 330 0 0 32 0 0 0 0 0 0 0 0
0 0 231 0 234 0 0 0 37 0 0 331 0 0 31 0 0 0 222 0 221 0 0
0 0 0 -3 0 0 0 0 38 0 0 332 0 0 30 0 0 0 0 -2 0 0 0
0 0 232 0 233 0 0 0 39 0 0 333 0 0 29 0 0 0 223 0 224 0 0
0 0 0 0 0 0 0 0 40 0 0 334 0 0 28 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 41 0 0 335 0 0 27 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 42 0 0 336 0 0 26 0 0 0 0 0 0 0 0
50 49 48 47 46 45 44 43 0 0 0 431 0 0 0 25 24 23 22 21 20 19 18
0 0 0 0 0 0 0 0 0 0 432 0 434 0 0 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 0 444 0 433 0 422 0 0 0 0 0 0 0 0 0
51 340 341 342 343 344 345 346 441 0 443 0 423 0 421 326 325 324 323 322 321 320 17
0 0 0 0 0 0 0 0 0 442 0 413 0 424 0 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 0 0 414 0 412 0 0 0 0 0 0 0 0 0 0
52 53 54 55 56 57 58 59 0 0 0 411 0 0 0 9 10 11 12 13 14 15 16
0 0 0 0 0 0 0 0 60 0 0 316 0 0 8 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 61 0 0 315 0 0 7 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 62 0 0 314 0 0 6 0 0 0 0 0 0 0 0
0 0 244 0 243 0 0 0 63 0 0 313 0 0 5 0 0 0 213 0 212 0 0
0 0 0 -4 0 0 0 0 64 0 0 312 0 0 4 0 0 0 0 -1 0 0 0
0 0 241 0 242 0 0 0 65 0 0 311 0 0 3 0 0 0 214 0 211 0 0
0 0 0 0 0 0 0 0 66 0 0 310 0 0 2 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 67 0 0 68 0 0 1 0 0 0 0 0 0 0 0
"""
BOARD_TABLE = [[int(v) for v in line.split()] for line in BOARD_TABLE_TEXT.strip().splitlines()]

# Player p (1-4): colour name (piece and die file names), drawing colour.
PLAYERS = {
    1: ("red", (232, 56, 64)),
    2: ("green", (46, 184, 84)),
    3: ("yellow", (250, 196, 30)),
    4: ("blue", (40, 120, 230)),
}
# Direction from the board centre towards each player's arm (x, y down).
ARM_DIRECTION = {1: (0, 1), 2: (1, 0), 3: (0, -1), 4: (-1, 0)}
# Corner of each player's base block, in squares from the board's top-left.
BASE_CORNER = {1: (11, 11), 2: (11, 0), 3: (0, 0), 4: (0, 11)}

# Each arm grid: (LeftBottom cell, RightTop cell) as table (row, column).
ARM_CORNERS = {
    1: ((22, 8), (15, 14)),
    2: ((14, 15), (8, 22)),
    3: ((7, 8), (0, 14)),
    4: ((14, 0), (8, 7)),
}


def table_to_square(t):
    """A table row or column as a board square index 0-18 (fractional inside the centre)."""
    if t <= 7:
        return float(t)
    if t <= 14:
        return 8 + (t - 8) / 3.0
    return float(t - 4)


@dataclass(frozen=True)
class Device:
    name: str  # "phone" or "tablet"
    width: int
    height: int
    unit: float  # size factor of controls and text against the phone
    square: int  # side of one board square
    board_x: int
    board_y: int
    top_bar: int
    seat_band: int

    @property
    def board_size(self):
        return 19 * self.square

    def square_center(self, col, row):
        """Centre of board square (col, row), fractional squares allowed."""
        return (self.board_x + (col + 0.5) * self.square, self.board_y + (row + 0.5) * self.square)

    def cell_center(self, r, k):
        """Centre of table cell (row r, column k): a ring or home-column square."""
        return self.square_center(table_to_square(k), table_to_square(r))

    @property
    def board_center(self):
        return self.square_center(9, 9)

    def base_spot(self, p, c):
        """Centre of the base spot of piece c of player p: the same block shape for
        every player, piece 2 at its top-right, piece 4 at its bottom-left."""
        cx, cy = BASE_CORNER[p]
        gap = 1.5
        offsets = {1: (gap, gap), 2: (gap, -gap), 3: (-gap, -gap), 4: (-gap, gap)}
        ox, oy = offsets[c]
        x, y = self.square_center(cx + 3.5 + ox, cy + 3.5 + oy)
        return (round(x), round(y))

    def finish_spot(self, p, c):
        """Centre of the finish spot of piece c of player p: a small diamond in the
        player's triangle of the centre block."""
        dx, dy = ARM_DIRECTION[p]
        bx, by = self.board_center
        mx, my = bx + dx * 0.95 * self.square, by + dy * 0.95 * self.square
        step = 0.3 * self.square
        along = {1: 1, 2: 0, 3: -1, 4: 0}[c]
        across = {1: 0, 2: 1, 3: 0, 4: -1}[c]
        return (round(mx + (dx * along - dy * across) * step), round(my + (dy * along + dx * across) * step))

    @property
    def die_face(self):
        """Side of the die's face pictures."""
        return round(DIE_FACE * self.unit)

    def die_reach(self, scale):
        """Half the side the die covers when drawn at `scale`, and a small gap."""
        return self.die_face * scale / 2 + 2 * self.unit

    def seat_panel(self, p):
        """(x, y, w, h) of player p's seat panel above or below the board."""
        margin = round(6 * self.unit)
        w = (self.width - 3 * margin) // 2
        h = self.seat_band - margin
        left = p in (3, 4)
        top = p in (2, 3)
        x = margin if left else self.width - margin - w
        y = self.top_bar + margin // 2 if top else self.board_y + self.board_size + margin // 2
        return (x, y, w, h)

    def die_spot(self, p):
        """Where the die waits for player p: the outer end of its seat panel."""
        x, y, w, h = self.seat_panel(p)
        left = p in (3, 4)
        cx = x + h / 2 + 2 * self.unit if left else x + w - h / 2 - 2 * self.unit
        return (round(cx), round(y + h / 2))

    def seat_name_box(self, p):
        """(x, y, w, h) of player p's name: the rest of its seat panel beside
        the waiting die, which is drawn enlarged."""
        x, y, w, h = self.seat_panel(p)
        cx, _ = self.die_spot(p)
        reach = self.die_reach(WAITING_SCALE)
        if p in (3, 4):
            left = cx + reach
            return (left, y, x + w - 8 * self.unit - left, h)
        left = x + 8 * self.unit
        return (left, y, cx - reach - left, h)

    @property
    def resting_die_spot(self):
        """Where the die rests after a roll: in the middle of the top-left base
        block, between its four base spots, off every square and seat name.
        The game takes a seat's touch area for its die from the way between
        this place and the seat's: it lies well off every seat's row and
        column, so no seat's area is a thin strip."""
        cx, cy = BASE_CORNER[3]
        x, y = self.square_center(cx + 3.5, cy + 3.5)
        return (round(x), round(y))


PHONE = Device("phone", 320, 480, 1.0, 16, 8, 90, 42, 44)
TABLET = Device("tablet", 768, 1024, 2.0, 38, 23, 151, 84, 64)
DEVICES = (PHONE, TABLET)

# The die's face pictures, in phone points (times the device's unit), and the
# scale the game draws the die at while it waits at a seat.
DIE_FACE = 26
WAITING_SCALE = 1.4

# Folders of the package for each device.
COMMON_DIR = {"phone": "UI-Common", "tablet": "UI-Common-iPad"}
GAME_DIR = {"phone": "UI-Quorvin", "tablet": "UI-Quorvin-iPad"}
