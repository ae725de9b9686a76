"""The help pages the help screen's web view shows: one HTML page per language
in UI-Common-Quorvin, with pictures beside them."""

from html import escape

from . import geometry as g
from . import images as im

FOLDER = "UI-Common-Quorvin"

PAGES = {
    "en": ("How to play Quorvin", [
        ("Goal", "Bring all four of your pieces from your corner, once round the board and up your coloured "
                 "path into the middle. The first player with four pieces home wins."),
        ("Rolling", "Touch the blinking die when it is your turn. A 6 lets a piece leave its corner and gives "
                    "you another roll."),
        ("Moving", "After the roll, the pieces that may move grow bigger: touch one to move it."),
        ("Capturing", "Land on another player's piece to send it back to its corner."),
        ("Saving", "Open the menu to save, load or start a new game. An unfinished game is offered again when "
                   "you come back."),
    ]),
    "de": ("So wird Quorvin gespielt", [
        ("Ziel", "Bringe alle vier Figuren aus deiner Ecke einmal um das Brett und über deinen farbigen Weg "
                 "in die Mitte. Wer zuerst alle vier ins Ziel bringt, gewinnt."),
        ("Würfeln", "Tippe auf den blinkenden Würfel, wenn du dran bist. Mit einer 6 darf eine Figur die Ecke "
                    "verlassen, und du würfelst noch einmal."),
        ("Ziehen", "Nach dem Wurf werden die Figuren größer, die ziehen dürfen: tippe eine an."),
        ("Schlagen", "Landest du auf einer fremden Figur, muss sie zurück in ihre Ecke."),
        ("Speichern", "Im Menü kannst du speichern, laden oder neu beginnen. Ein unfertiges Spiel wird dir "
                      "beim nächsten Mal wieder angeboten."),
    ]),
}


def page(title, sections):
    parts = ["<!DOCTYPE html>", '<html><head><meta charset="utf-8">', f"<title>{escape(title)}</title>",
             "<style>body{font-family:'DejaVu Sans',sans-serif;color:#3a2e5c;margin:8px}"
             "h1{font-size:20px;color:#e8383f}h2{font-size:16px;color:#2878e6;margin:12px 0 4px}"
             "p{font-size:14px;margin:0 0 6px}img{display:block;margin:6px auto}</style></head><body>",
             f"<h1>{escape(title)}</h1>", '<img src="help-pieces.png" alt="">']
    for i, (head, text) in enumerate(sections):
        parts.append(f"<h2>{escape(head)}</h2><p>{escape(text)}</p>")
        if i == 1:
            parts.append('<img src="help-die.png" alt="">')
    parts.append("</body></html>\n")
    return "\n".join(parts)


def write_all(writer):
    for lang, (title, sections) in PAGES.items():
        name = "Quorvin.html" if lang == "en" else f"Quorvin{lang}.html"
        writer.text_file(f"{FOLDER}/{name}", page(title, sections))

    def pieces(c):
        for i, p in enumerate(range(1, 5)):
            im.piece(g.PLAYERS[p][1])(im.Inset(c, 8 + i * 40, 4, 32))

    writer.picture(f"{FOLDER}/help-pieces.png", 168, 40, pieces)
    writer.picture(f"{FOLDER}/help-die.png", 48, 48, im.die(6))
