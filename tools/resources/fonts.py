"""The captions' font. The installed DejaVu family is found by its family
name only, which gives its Book face; the friendlier bold face ships in the
package as "DejaVuSans-Bold.ttf" (BalsamiqConfig.plist names it
"DejaVuSans-Bold"), copied from Debian's fonts-dejavu-core with its licence."""

import os
import shutil

from .art import FONT_BOLD

FONT_NAME = "DejaVuSans-Bold"
LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"


def write_all(writer):
    for source, name in ((FONT_BOLD, f"{FONT_NAME}.ttf"), (LICENCE, f"{FONT_NAME}-LICENSE.txt")):
        shutil.copyfile(source, os.path.join(writer.root, name))
        writer.written.append(name)
