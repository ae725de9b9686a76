"""The string tables: English and German, "key" = "value"; lines in
<language>.lproj/Localizable.strings. The captions of the layouts arrive by
customID from the layout writer; the rest are the texts the code looks up."""

LANGUAGES = ("en", "de")

# Keys the code looks up, with their English text.
ENGLISH = {
    "Player": "Player",
    "Computer": "Computer",
    "PlayerWin": "wins!",
    "AlertUpdateToLatestVersion": "A new version of Quorvin is available.",
    "AlertCancel": "Not now",
    "AlertUpdate": "Update",
    "AlertRemind": "Remind me later",
    "UnfinishedNotification": "Your Ludo game is waiting for you!",
    "Connection": "Connecting...",
    "invitationMessage": "Let's play %@ together!",
    "GameQuorvin": "Quorvin",
    "GameVorlana": "Vorlana",
    "GameCheckers": "Checkers",
}

# German for every English text used anywhere (captions included).
GERMAN = {
    "Player": "Spieler", "Computer": "Computer", "wins!": "gewinnt!",
    "A new version of Quorvin is available.": "Eine neue Version von Quorvin ist da.",
    "Not now": "Nicht jetzt", "Update": "Aktualisieren", "Remind me later": "Später erinnern",
    "Your Ludo game is waiting for you!": "Dein Ludo-Spiel wartet auf dich!",
    "Connecting...": "Verbinde...", "Bluetooth": "Bluetooth", "Online": "Online",
    "Let's play %@ together!": "Lass uns zusammen %@ spielen!",
    "Quorvin": "Quorvin", "Vorlana": "Vorlana", "Checkers": "Dame",
    "Leave this game?": "Dieses Spiel verlassen?", "Leave": "Verlassen", "Stay": "Bleiben",
    "Start a new game?": "Ein neues Spiel beginnen?", "New game": "Neues Spiel", "Cancel": "Abbrechen",
    "Back to the main menu?": "Zurück zum Hauptmenü?", "Main menu": "Hauptmenü",
    "Load the saved game?": "Gespeichertes Spiel laden?", "Load": "Laden",
    "Continue your unfinished game?": "Unfertiges Spiel fortsetzen?", "Continue": "Weiter", "Discard": "Verwerfen",
    "Save": "Speichern", "Options": "Optionen", "Help": "Hilfe", "Quit game": "Spiel beenden", "Resume": "Weiter",
    "Winner!": "Gewonnen!", "Play again": "Nochmal", "Close": "Schließen",
    "Please wait...": "Bitte warten...", "Waiting for the other player...": "Warte auf den anderen Spieler...",
    "The other device runs another game or version.": "Das andere Gerät hat ein anderes Spiel oder eine andere Version.",
    "Back": "Zurück", "Music": "Musik", "Sound effects": "Geräusche", "Forced jumps": "Schlagzwang",
    "Game info": "Spielinfo", "Show moves": "Züge zeigen", "Clock": "Uhr", "Touch offset": "Tipp-Versatz",
    "Time limit": "Zeitlimit", "5 min": "5 Min", "10 min": "10 Min", "Off": "Aus", "Extra time": "Nachspielzeit",
    "10 s": "10 s", "30 s": "30 s", "Pieces": "Figuren", "Classic": "Klassisch", "Bright": "Hell", "Done": "Fertig",
    "How to play": "So wird gespielt", "More Games": "Mehr Spiele", "Game": "Spiel",
    "Games from our family": "Spiele aus unserer Familie", "More games soon!": "Bald mehr Spiele!",
    "Play vs Computer": "Gegen den Computer", "Pass & Play": "Zu zweit",
    "Who plays?": "Wer spielt mit?", "None": "Niemand", "Start": "Los", "Menu": "Menü", "Roll": "Würfeln",
    "Seat 1": "Platz 1", "Seat 2": "Platz 2", "Seat 3": "Platz 3", "Seat 4": "Platz 4",
    "Player 1": "Spieler 1", "Player 2": "Spieler 2", "Player 3": "Spieler 3", "Player 4": "Spieler 4",
}


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def table(captions):
    """The English table: the looked-up keys, then every layout caption."""
    out = dict(ENGLISH)
    for key, text in sorted(captions.items()):
        if key in out and out[key] != text:
            raise ValueError(f"{key}: {text!r} differs from {out[key]!r}")
        out[key] = text
    # The main menu's play buttons double as the set-up screen's titles.
    out.setdefault("BluetoothPlay", "Bluetooth")
    out.setdefault("InternetPlay", "Online")
    return out


def write_all(writer):
    english = table(writer.captions)
    missing = sorted({text for text in english.values() if text not in GERMAN})
    if missing:
        raise ValueError(f"no German text for {missing}")
    for lang in LANGUAGES:
        lines = [f"/* Quorvin's texts ({lang}). */"]
        for key, text in english.items():
            lines.append(f"{quote(key)} = {quote(text if lang == 'en' else GERMAN[text])};")
        writer.text_file(f"{lang}.lproj/Localizable.strings", "\n".join(lines) + "\n")
