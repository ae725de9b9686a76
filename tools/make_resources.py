#!/usr/bin/python3
"""Regenerates the app package's layouts, pictures, property lists, string
tables and help pages under Resources/ (the sounds come from make_sounds.sh).

    tools/make_resources.py            # writes into Resources/
    tools/make_resources.py OUT_DIR    # writes into another folder

Needs Python 3 with Pillow (Debian: python3-pil) and the DejaVu fonts."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from resources import fonts, geometry, helppages, layouts, plists, strings  # noqa: E402
from resources.art import Writer  # noqa: E402

# Folders the generator owns entirely; they are emptied before writing.
OWNED_DIRS = [*geometry.COMMON_DIR.values(), *geometry.GAME_DIR.values(), helppages.FOLDER,
              plists.MORE_GAMES_DIR, "iPhone", "iPad", *(f"{lang}.lproj" for lang in strings.LANGUAGES)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Resources")
    for d in OWNED_DIRS:
        shutil.rmtree(os.path.join(out, d), ignore_errors=True)
    writer = Writer(out)
    layouts.write_all(writer)
    plists.write_all(writer)
    helppages.write_all(writer)
    strings.write_all(writer)
    fonts.write_all(writer)
    size = sum(os.path.getsize(os.path.join(out, rel)) for rel in writer.written)
    print(f"make_resources: {len(writer.written)} files, {size / 1e6:.1f} MB in {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
