"""Writer of mock-up layout files (".bmml") in the form the screen kit reads:
one `control` element per control with x, y, w, h, measuredW, measuredH and
zOrder attributes, and its properties (customID, src, text, size, align,
color) as children of `controlProperties`. Texts are escaped as the mock-up
tool stores them, of which the kit turns back "%20", "%21", "%3F", "%3A" and
"%26"."""

import math
from xml.sax.saxutils import escape

PREFIX = "com.balsamiq.mockups::"
# One line of the layouts' font (DejaVu Sans Bold: ascent plus descent) per
# point of text size.
LINE_HEIGHT = 1.17
_TEXT_ESCAPES = {" ": "%20", "!": "%21", "?": "%3F", ":": "%3A", "&": "%26"}
# The custom data's markup is escaped twice by the mock-up tool; the kit turns
# back these.
_DATA_ESCAPES = {"<": "%253C", ">": "%253E", ":": "%253A", "?": "%253F", "=": "%253D", ",": "%252C"}


def escape_text(text):
    return "".join(_TEXT_ESCAPES.get(ch, ch) for ch in text)


def custom_data(entries):
    """A control's custom data: the entries (key -> text) in one DATA element."""
    markup = "<DATA>" + "".join(f"<{key}>{value}</{key}>" for key, value in entries.items()) + "</DATA>"
    return "".join(_DATA_ESCAPES.get(ch, ch) for ch in markup)


class Layout:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.controls = []
        self.captions = {}  # customID -> shown text, for the string tables
        self.add("ModalScreen", 0, 0, width, height)

    def add(self, kind, x, y, w, h, z=None, **props):
        self.controls.append((kind, round(x), round(y), round(w), round(h),
                              len(self.controls) if z is None else z, props))

    # Kinds the game uses.
    def image(self, name, src, x, y, w, h, z=None):
        self.add("Image", x, y, w, h, z, customID=name, src=src)

    def image_at(self, name, src, cx, cy, w, h, z=None):
        """An image whose centre is (cx, cy)."""
        self.image(name, src, cx - w / 2, cy - h / 2, w, h, z)

    def button(self, name, src, x, y, w, h, text=None, size=None):
        props = {"customID": name, "src": src}
        if text is not None:
            props["text"] = escape_text(text)
            self.captions[name] = text
        if size is not None:
            props["size"] = str(round(size))
        self.add("Image", x, y, w, h, None, **props)

    def label(self, name, text, x, y, w, h, size, color, align="center", middle=False, fixed_size=False):
        """A label; the kit draws its text from the top of the box, so with
        `middle` the box shrinks to one line of text centred where it was.
        With `fixed_size` its custom data gives the size, which the kit takes
        as it is instead of scaling it by the language's factor."""
        if middle:
            line = math.ceil(size * LINE_HEIGHT)
            y, h = y + (h - line) / 2, line
        self.captions[name] = text
        props = {"customID": name, "text": escape_text(text), "size": str(round(size)), "align": align,
                 "color": str(color[0] << 16 | color[1] << 8 | color[2])}
        if fixed_size:
            props["customData"] = custom_data({"FONTSIZE": round(size)})
        self.add("Label", x, y, w, h, None, **props)

    def canvas(self, name, x, y, w, h, color=(255, 255, 255), alpha=0.0):
        self.add("Canvas", x, y, w, h, None, customID=name,
                 color=str(color[0] << 16 | color[1] << 8 | color[2]), backgroundAlpha=str(alpha))

    def icon(self, name, x, y, w, h):
        self.add("Icon", x, y, w, h, None, customID=name)

    def xml(self):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               f'<mockup version="1.0" skin="sketch" measuredW="{self.width}" measuredH="{self.height}" '
               f'mockupW="{self.width}" mockupH="{self.height}">',
               "  <controls>"]
        for i, (kind, x, y, w, h, z, props) in enumerate(self.controls):
            out.append(f'    <control controlID="{i}" controlTypeID="{PREFIX}{kind}" x="{x}" y="{y}" '
                       f'w="{w}" h="{h}" measuredW="{w}" measuredH="{h}" zOrder="{z}" locked="false" isInGroup="-1">')
            if props:
                out.append("      <controlProperties>")
                for key, value in props.items():
                    out.append(f"        <{key}>{escape(value)}</{key}>")
                out.append("      </controlProperties>")
            else:
                out.append("      <controlProperties/>")
            out.append("    </control>")
        out += ["  </controls>", "</mockup>", ""]
        return "\n".join(out)
