"""Every screen and pop-up layout, for the phone (320 x 480) and the tablet
(768 x 1024), with the pictures each names."""

import random

from . import geometry as g
from . import images as im
from .bmml import Layout

TEXT = (58, 46, 92)
WHITE = (255, 255, 255)


class Kit:
    """Writes a device's layouts and the pictures they name, each picture once."""

    def __init__(self, writer, dev):
        self.w, self.dev, self.u = writer, dev, dev.unit
        self.done = set()

    def picture(self, folder, rel, w, h, draw, clear_border=False):
        """Writes folder/rel (and its "-hd" twin) once; returns rel, the path the
        layouts in `folder` name it by."""
        key = (folder, rel)
        if key not in self.done:
            self.done.add(key)
            self.w.picture(f"{folder}/{rel}", w, h, draw, clear_border=clear_border)
        return rel

    def button_images(self, folder, style, w, h):
        w, h = round(w), round(h)
        base = f"0-Common/button-{style}-{w}x{h}"
        for state in ("normal", "press", "disabled"):
            self.picture(folder, f"{base}-{state}.png", w, h, im.button(im.STYLES[style], state))
        return f"{base}-normal.png"

    def radio_images(self, folder, p, w, h):
        w, h = round(w), round(h)
        colour = g.PLAYERS[p][1] if p else (140, 100, 220)
        base = f"0-Common/radio-{p}-{w}x{h}"
        for state in ("normal", "press", "disabled"):
            self.picture(folder, f"{base}-{state}.png", w, h, im.radio(colour, state))
        return f"{base}-normal.png"

    def switch_images(self, folder):
        w, h = round(50 * self.u), round(24 * self.u)
        self.picture(folder, "0-Common/switch-on.png", w, h, im.switch(True))
        self.picture(folder, "0-Common/switch-off.png", w, h, im.switch(False))
        return "0-Common/switch-off.png", w, h

    def write(self, folder, name, layout):
        for key, text in layout.captions.items():
            if self.w.captions.setdefault(key, text) != text:
                raise ValueError(f"{name}: {key} is shown as {text!r} and {self.w.captions[key]!r}")
        self.w.text_file(f"{folder}/{name}", layout.xml())

    # --- pieces shared by several screens -------------------------------------------------
    def add_button(self, lay, folder, name, cx, cy, w, h, style, text, size=15):
        src = self.button_images(folder, style, w, h)
        lay.button(name, src, cx - round(w) / 2, cy - round(h) / 2, round(w), round(h), text, size * self.u)

    def background(self, lay, folder, name, title=None):
        dev = self.dev
        src = self.picture(folder, f"0-Common/{name}.png", dev.width, dev.height, lambda c: im.sky(c, title))
        lay.image("image_background", src, 0, 0, dev.width, dev.height)

    # --- pop-ups -----------------------------------------------------------------------------
    def alert(self, name, width, height, message, buttons, extra=None):
        """A window-sized pop-up: the panel as "image_background", a message and
        its buttons (name, caption, style) in a row or a column."""
        dev, u, folder = self.dev, self.u, g.COMMON_DIR[self.dev.name]
        pw, ph = round(width * u), round(height * u)
        lay = Layout(dev.width, dev.height)
        src = self.picture(folder, f"0-Common/alert-panel-{pw}x{ph}.png", pw, ph, im.panel)
        lay.image("image_background", src, 0, 0, pw, ph)
        top = 16 * u
        if extra:
            top = extra(lay, pw, ph, folder)
        bw, bh = 120 * u, 40 * u
        if message:
            # The message may wrap down to just above the buttons' row.
            key, text = message
            bottom = ph - 38 * u - bh / 2 - 6 * u if buttons else top + 54 * u
            lay.label(key, text, 14 * u, top, pw - 28 * u, bottom - top, 17 * u, TEXT)
        if len(buttons) == 2:
            for i, (bname, caption, style) in enumerate(buttons):
                cx = pw / 2 + (i * 2 - 1) * (bw / 2 + 6 * u)
                self.add_button(lay, folder, bname, cx, ph - 38 * u, bw, bh, style, caption)
        else:
            for i, (bname, caption, style) in enumerate(buttons):
                self.add_button(lay, folder, bname, pw / 2, ph - 38 * u - (len(buttons) - 1 - i) * 48 * u,
                                bw * 1.6, bh, style, caption)
        self.write(folder, name, lay)


def write_alerts(kit):
    u = kit.u
    two = lambda ok, okc, cancel, cancelc: [(ok, okc, "orange"), (cancel, cancelc, "blue")]
    kit.alert("0-alert-gameback.bmml", 280, 170, ("AlertGameBack", "Leave this game?"),
              two("GameBack", "Leave", "AlertBack", "Cancel"))
    kit.alert("0-alert-gamenew.bmml", 280, 170, ("AlertGameNew", "Start a new game?"),
              two("NewGame", "New game", "AlertBack", "Cancel"))
    kit.alert("0-alert-homeback.bmml", 280, 170, ("AlertHomeBack", "Back to the main menu?"),
              two("HomeBack", "Main menu", "AlertBack", "Cancel"))
    kit.alert("0-alert-load.bmml", 280, 170, ("AlertLoad", "Load the saved game?"),
              two("LoadButton", "Load", "LoadButtonCancel", "Cancel"))
    kit.alert("0-alert-load-temporary.bmml", 280, 190, ("AlertUnfinished", "Continue your unfinished game?"),
              two("UnfinishedLoad", "Continue", "UnfinishedLoadCancel", "Discard"))
    menu = [("MenuNew", "New game", "orange"), ("Save", "Save", "green"), ("Load", "Load", "green"),
            ("Home", "Main menu", "blue"), ("Setting", "Options", "purple"), ("Help", "Help", "purple"),
            ("QuitGame", "Quit game", "pink"), ("MenuBack", "Resume", "blue")]
    kit.alert("0-alert-menu-vertical.bmml", 240, 24 + 48 * len(menu) + 16, None, menu)

    def winner(lay, pw, ph, folder):
        side = round(64 * u)
        src = kit.picture(folder, "0-Common/winner-cup.png", side, side, im.winner((255, 170, 40)))
        lay.image_at("image_Header", src, pw / 2, 16 * u + side / 2, side, side)
        return 24 * u + side

    for name, extra, height in (("0-alert-gamedone.bmml", None, 170), ("0-alert-gamedone-icon.bmml", winner, 240)):
        kit.alert(name, 280, height, ("Winner", "Winner!"),
                  [("WinnerNew", "Play again", "orange"), ("AlertClose", "Close", "blue")], extra)

    def spinner(lay, pw, ph, folder):
        side = round(40 * u)
        lay.icon("loading", pw / 2 - side / 2, ph - 20 * u - side, side, side)
        return 18 * u

    kit.alert("0-alert-waiting.bmml", 240, 130, ("AlertWaiting", "Please wait..."), [], spinner)
    kit.alert("0-alert-gamecenter-waiting.bmml", 240, 130, ("AlertWaitingPlayer", "Waiting for the other player..."),
              [], spinner)
    kit.alert("0-alert-gamematch.bmml", 280, 170, ("AlertGameMatch", "The other device runs another game or version."),
              [("Back", "Back", "blue")])
    write_options(kit)


def write_options(kit):
    dev, u, folder = kit.dev, kit.u, g.COMMON_DIR[kit.dev.name]
    pw, ph = round(300 * u), round(452 * u)
    lay = Layout(dev.width, dev.height)
    src = kit.picture(folder, f"0-Common/alert-panel-{pw}x{ph}.png", pw, ph, im.panel)
    lay.image("image_background", src, 0, 0, pw, ph)
    lay.label("OptionsTitle", "Options", 0, 12 * u, pw, 28 * u, 20 * u, TEXT)
    off, sw, sh = kit.switch_images(folder)
    y = 44 * u
    switches = [("BackMusic", "Music"), ("Options", "Sound effects"), ("ForcedJump", "Forced jumps"),
                ("BoardInfo", "Game info"), ("ValidPos", "Show moves"), ("ClockTime", "Clock"),
                ("OffestSetting", "Touch offset")]
    for name, text in switches:
        lay.label(f"Option{name}", text, 22 * u, y, 180 * u, sh, 15 * u, TEXT, align="left", middle=True)
        lay.image(f"switch_{name}", off, pw - 22 * u - sw, y, sw, sh)
        y += sh + 3 * u
    groups = [("timing", "Time limit", ["5 min", "10 min", "Off"]), ("overtime", "Extra time", ["10 s", "30 s", "Off"]),
              ("piece", "Pieces", ["Classic", "Bright"])]
    y += 2 * u
    for group, title, items in groups:
        lay.label(f"Option_{group}", title, 22 * u, y, 200 * u, 18 * u, 14 * u, TEXT, align="left")
        y += 20 * u
        iw = (pw - 44 * u - (len(items) - 1) * 6 * u) / len(items)
        src = kit.radio_images(folder, 0, iw, 24 * u)
        for n, text in enumerate(items, 1):
            lay.button(f"radio_{group}_{n}", src, 22 * u + (n - 1) * (iw + 6 * u), y, round(iw), round(24 * u),
                       text, 13 * u)
        y += 28 * u
    kit.add_button(lay, folder, "HelpBack", pw / 2, ph - 34 * u, 140 * u, 40 * u, "orange", "Done")
    kit.write(folder, "0-alert-options.bmml", lay)


# --- screens ---------------------------------------------------------------------------------
def write_common_screens(kit):
    dev, u, folder = kit.dev, kit.u, g.COMMON_DIR[kit.dev.name]
    W, H = dev.width, dev.height
    # Help: the page's web view between a title bar and the back button. The
    # tablet shows the page at twice its size, so its view is half as large.
    lay = Layout(W, H)
    kit.background(lay, folder, "screen-plain")
    lay.label("HelpTitle", "How to play", 0, 10 * u, W, 30 * u, 22 * u, TEXT)
    view = (12 * u, 48 * u, W - 12 * u, H - 64 * u)
    cx, cy = (view[0] + view[2]) / 2, (view[1] + view[3]) / 2
    vw, vh = view[2] - view[0], view[3] - view[1]
    card = kit.picture(folder, "0-Common/help-card.png", round(view[2] - view[0] + 8 * u),
                       round(view[3] - view[1] + 8 * u), im.card)
    lay.image("image_card", card, view[0] - 4 * u, view[1] - 4 * u, round(view[2] - view[0] + 8 * u),
              round(view[3] - view[1] + 8 * u))
    if dev.name == "tablet":
        vw, vh = vw / 2, vh / 2
    lay.canvas("HelpCanvas", cx - vw / 2, cy - vh / 2, vw, vh, (255, 255, 255), 0.0)
    kit.add_button(lay, folder, "Back", W / 2, H - 30 * u, 140 * u, 40 * u, "blue", "Back")
    kit.write(folder, "5-help-background.bmml", lay)

    # More games: background, front with the title bar and Back, the pages.
    lay = Layout(W, H)
    kit.background(lay, folder, "screen-plain")
    kit.write(folder, "6-MoreGames.bmml", lay)
    lay = Layout(W, H)
    # Titles are labels over plain strips, so that they follow the language.
    src = kit.picture(folder, "0-Common/moregames-title.png", W, round(50 * u),
                      im.strip((110, 110, 220), (70, 70, 180)))
    lay.image("image_title", src, 0, 0, W, round(50 * u))
    kit.add_button(lay, folder, "Back", 44 * u, 25 * u, 72 * u, 32 * u, "blue", "Back", 14)
    # The white titles are drawn at their own size in every language: the
    # labels' white shadow one point below fills what lies between an i's dot
    # and its stem once the language's factor makes the text smaller.
    lay.label("MoreGamesTitle", "More Games", 84 * u, 0, W - 168 * u, 50 * u, 20 * u, WHITE, middle=True,
              fixed_size=True)
    kit.write(folder, "6-MoreGamesScene.bmml", lay)

    head_h = round(110 * u)
    lay = Layout(W, H)
    src = kit.picture(folder, "0-Common/moregames-head.png", W, head_h + 1, im.strip((200, 240, 255), (170, 225, 255)))
    lay.image("image_moreGames_head", src, 0, 0, W, head_h + 1)
    lay.label("MoreGamesHead", "Games from our family", 0, 0.2 * head_h, W, 0.8 * head_h, 17 * u, TEXT, middle=True)
    mark = kit.picture(folder, "0-Common/moregames-mark.png", 2, 2, im.marker)
    lay.image("image_start_height", mark, 0, 0, 2, 2)
    kit.write(folder, "6-MoreGames-head.bmml", lay)

    page_h = round(130 * u)
    lay = Layout(W, H)
    src = kit.picture(folder, "0-Common/moregames-page.png", W, page_h + 1,
                      im.strip((170, 225, 255), (170, 225, 255)))
    lay.image("image_moreGames_height", src, 0, 0, W, page_h + 1)
    side = round(80 * u)
    tile = kit.picture(folder, "0-Common/moregames-tile-normal.png", side, side, im.tile((255, 150, 40), "?"))
    kit.picture(folder, "0-Common/moregames-tile-press.png", side, side, im.tile((220, 120, 30), "?"))
    kit.picture(folder, "0-Common/moregames-tile-disabled.png", side, side, im.tile((170, 170, 178), "?"))
    new = kit.picture(folder, "0-Common/moregames-new.png", round(36 * u), round(18 * u), im.badge)
    centres = [W * (i + 0.5) / 3 for i in range(3)]
    for cx in centres:
        lay.button("Button", tile, cx - side / 2, 10 * u, side, side)
        lay.label("moreGames_name", "Game", cx - 50 * u, 14 * u + side, 100 * u, 22 * u, 13 * u, TEXT)
    # The badges come after every button: the kit raises the buttons' menu to
    # the highest z order of its buttons, which would cover earlier badges.
    for cx in centres:
        lay.image("image_remarks", new, cx + side / 2 - 30 * u, 4 * u, round(36 * u), round(18 * u))
    kit.write(folder, "6-MoreGames-button.bmml", lay)

    end_h = round(60 * u)
    lay = Layout(W, H)
    src = kit.picture(folder, "0-Common/moregames-end.png", W, end_h + 1, im.strip((170, 225, 255), (120, 206, 255)))
    lay.image("image_moreGames_end", src, 0, 0, W, end_h + 1)
    lay.label("MoreGamesEnd", "More games soon!", 0, 0, W, end_h, 14 * u, TEXT, middle=True)
    kit.write(folder, "6-MoreGames-end.bmml", lay)


def write_main(kit):
    dev, u, folder = kit.dev, kit.u, g.GAME_DIR[kit.dev.name]
    W, H = dev.width, dev.height
    lay = Layout(W, H)
    src = kit.picture(folder, "2-Main/main-background.png", W, H, lambda c: im.sky(c, "Quorvin"))
    lay.image("image_background", src, 0, 0, W, H)
    rows = [("PvcPlay", "Play vs Computer", "orange"), ("PvpPlay", "Pass & Play", "green"),
            ("BluetoothPlay", "Bluetooth", "blue"), ("InternetPlay", "Online", "blue"),
            ("Setting", "Options", "purple"), ("MoreGames", "More Games", "pink")]
    y = H * 0.28
    for name, text, style in rows:
        kit.add_button(lay, folder, name, W / 2, y, 220 * u, 44 * u, style, text, 17)
        y += 52 * u
    side = (round(40 * u), round(20 * u))
    new = kit.picture(folder, "2-Main/main-new.png", side[0], side[1], im.badge)
    lay.image("image_moregames_new", new, W / 2 + 110 * u - side[0] + 6 * u, y - 52 * u - 30 * u, *side)
    kit.write(folder, "2-Main.bmml", lay)


def write_setting(kit):
    dev, u, folder = kit.dev, kit.u, g.GAME_DIR[kit.dev.name]
    W, H = dev.width, dev.height
    lay = Layout(W, H)
    src = kit.picture(folder, "3-GameSetting/setting-background.png", W, H, lambda c: im.sky(c))
    lay.image("image_background", src, 0, 0, W, H)
    lay.label("TitleSetting", "Who plays?", 0, 24 * u, W, 40 * u, 26 * u, TEXT)
    side = round(48 * u)
    for p in range(1, 5):
        y = 84 * u + (p - 1) * 84 * u
        pic = kit.picture(folder, f"3-GameSetting/ludo-button-piece{p}-normal.png", round(64 * u), round(64 * u),
                          im.winner(g.PLAYERS[p][1]))
        lay.image(f"image_piece{p}", pic, 12 * u, y, side, side)
        lay.label(f"Seat{p}", f"Seat {p}", 68 * u, y - 4 * u, 200 * u, 20 * u, 14 * u, TEXT, align="left")
        iw = (W - 80 * u - 2 * 6 * u) / 3
        radio = kit.radio_images(folder, p, iw, 30 * u)
        for n, text in enumerate(("Player", "Computer", "None"), 1):
            lay.button(f"radio_player{p}_{n}", radio, 68 * u + (n - 1) * (iw + 6 * u), y + 18 * u,
                       round(iw), round(30 * u), text, 12 * u)
    kit.add_button(lay, folder, "Back", W * 0.27, H - 50 * u, 120 * u, 44 * u, "blue", "Back", 17)
    kit.add_button(lay, folder, "Start", W * 0.73, H - 50 * u, 120 * u, 44 * u, "orange", "Start", 17)
    kit.write(folder, "3-GameSetting.bmml", lay)


def write_game(kit):
    dev, u, folder = kit.dev, kit.u, g.GAME_DIR[kit.dev.name]
    W, H = dev.width, dev.height
    lay = Layout(W, H)
    src = kit.picture(folder, "4-Game/ludo-board.png", W, H, im.board(dev))
    lay.image("image_background", src, 0, 0, W, H)
    # Seat headers (they blink on the seat's turn), names and the die's places.
    die = round(26 * u)
    spot = kit.picture(folder, "4-Game/die-spot.png", die, die, im.die(5))
    for p in range(1, 5):
        x, y, w, h = dev.seat_panel(p)
        glow = kit.picture(folder, f"4-Game/seat-{g.PLAYERS[p][0]}.png", w, h, im.glow(g.PLAYERS[p][1]))
        lay.image(f"image_Player{p}", glow, x, y, w, h)
        lx, ly, lw, lh = dev.seat_name_box(p)
        lay.label(f"Player{p}", f"Player {p}", lx, ly, lw, lh, 15 * u, TEXT,
                  align="left" if p in (3, 4) else "right", middle=True)
    for p in range(1, 5):
        lay.image_at(f"image_dice_{g.PLAYERS[p][0]}", spot, *dev.die_spot(p), die, die)
    lay.image_at("image_dice_stop", spot, *dev.resting_die_spot, die, die)
    # Placeholders of the arm grids, the bases and the finish spots.
    m = max(4, round(6 * u))
    mark = kit.picture(folder, "4-Game/ludo-marker.png", m, m, im.marker)
    for arm, (lb, rt) in g.ARM_CORNERS.items():
        lay.image_at(f"image_index{arm}_LeftBottom", mark, *dev.cell_center(*lb), m, m)
        lay.image_at(f"image_index{arm}_RightTop", mark, *dev.cell_center(*rt), m, m)
    for p in range(1, 5):
        lay.image_at(f"image_player{p}_RightTop", mark, *dev.base_spot(p, 2), m, m)
    lay.image_at("image_player3_LeftBottom", mark, *dev.base_spot(3, 4), m, m)
    f = round(8 * u)
    for p in range(1, 5):
        dot = kit.picture(folder, f"4-Game/finish-{g.PLAYERS[p][0]}.png", f, f, im.dot(g.PLAYERS[p][1]))
        for c in range(1, 5):
            lay.image_at(f"image_finish_{4 * (p - 1) + c}", dot, *dev.finish_spot(p, c), f, f)
    # Buttons.
    bar_y = dev.top_bar / 2
    kit.add_button(lay, folder, "Back", 44 * u, bar_y, 76 * u, 32 * u, "blue", "Back", 14)
    kit.add_button(lay, folder, "Menu", W - 44 * u, bar_y, 76 * u, 32 * u, "purple", "Menu", 14)
    # The game's name, drawn alike in every language (see the more-games title).
    lay.label("GameTitle", "Quorvin", W / 2 - 60 * u, 0, 120 * u, dev.top_bar, 20 * u, WHITE, middle=True,
              fixed_size=True)
    low = (dev.board_y + dev.board_size + dev.seat_band + H) / 2
    kit.add_button(lay, folder, "New", 60 * u, low, 100 * u, 34 * u, "green", "New game", 14)
    kit.add_button(lay, folder, "Roll", W / 2 + 20 * u, low, 110 * u, 34 * u, "orange", "Roll", 15)
    kit.add_button(lay, folder, "Help", W - 40 * u, low, 64 * u, 34 * u, "purple", "Help", 14)
    kit.write(folder, "4-Game.bmml", lay)

    # The pieces, the die's pictures and the winner pictures named by the game.
    ps = round(20 * u) if dev.name == "phone" else 44
    for p in range(1, 5):
        name, colour = g.PLAYERS[p]
        kit.picture(folder, f"4-Game/ludo-image-{name}.png", ps, ps, im.piece(colour))
    ds = dev.die_face
    rnd = random.Random(5)
    for j in range(15):
        kit.picture(folder, f"4-Game/dice/ludo-image-dice{j:02d}.png", ds, ds,
                    im.die(rnd.randint(1, 6), angle=j * 37 % 90, scale=0.8 + 0.2 * abs(7 - j) / 7, blur=True),
                    clear_border=True)
    for v in range(1, 7):
        kit.picture(folder, f"4-Game/dice/ludo-image-dice{14 + v:02d}.png", ds, ds, im.die(v), clear_border=True)


def write_all(writer):
    for dev in g.DEVICES:
        kit = Kit(writer, dev)
        write_alerts(kit)
        write_common_screens(kit)
        write_main(kit)
        write_setting(kit)
        write_game(kit)
        common = g.COMMON_DIR[dev.name]
        side = round(32 * dev.unit)
        kit.picture(common, "0-Common/0-alert-background.png", 16, 16, im.backdrop)
        kit.picture(common, "0-Common/loading-bar.png", side, side, im.spinner)
