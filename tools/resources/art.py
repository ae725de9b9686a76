"""Small drawing kit over Pillow: shapes in points, drawn supersampled and
written as optimised PNG at scale 1 (plain) and scale 2 ("-hd")."""

import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_PLAIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SUPERSAMPLE = 3


def mix(a, b, t):
    """Colour a blended towards b by t (0..1); alpha kept from a when given."""
    out = tuple(round(x + (y - x) * t) for x, y in zip(a[:3], b[:3]))
    return out + tuple(a[3:4])


def rgba(c):
    return tuple(c) if len(c) == 4 else tuple(c) + (255,)


def lighter(c, t=0.4):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


class Canvas:
    """A transparent picture of w x h points drawn at `scale` pixels per point."""

    def __init__(self, w, h, scale):
        self.w, self.h, self.scale = w, h, scale
        self.k = scale * SUPERSAMPLE
        self.img = Image.new("RGBA", (round(w * self.k), round(h * self.k)), (0, 0, 0, 0))

    def px(self, v):
        return v * self.k

    def box(self, b):
        x0, y0, x1, y1 = b
        return [x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def paste(self, layer):
        self.img = Image.alpha_composite(self.img, layer)

    def rounded(self, b, r, fill=None, outline=None, width=0):
        lay = self.layer()
        ImageDraw.Draw(lay).rounded_rectangle(
            self.box(b), radius=r * self.k, fill=fill, outline=outline, width=round(width * self.k))
        self.paste(lay)

    def rect(self, b, fill):
        lay = self.layer()
        ImageDraw.Draw(lay).rectangle(self.box(b), fill=fill)
        self.paste(lay)

    def ellipse(self, b, fill=None, outline=None, width=0):
        lay = self.layer()
        ImageDraw.Draw(lay).ellipse(self.box(b), fill=fill, outline=outline, width=round(width * self.k))
        self.paste(lay)

    def circle(self, cx, cy, r, **kw):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), **kw)

    def polygon(self, pts, fill):
        lay = self.layer()
        ImageDraw.Draw(lay).polygon([(x * self.k, y * self.k) for x, y in pts], fill=fill)
        self.paste(lay)

    def gradient(self, b, top, bottom, radius=0):
        """A vertical gradient from `top` to `bottom` inside a (rounded) box."""
        x0, y0, x1, y1 = self.box(b)
        hgt = max(1, int(y1 - y0) + 1)
        grad = Image.new("RGBA", (1, hgt))
        for i in range(hgt):
            t = i / max(1, hgt - 1)
            grad.putpixel((0, i), tuple(round(a + (c - a) * t) for a, c in zip(rgba(top), rgba(bottom))))
        grad = grad.resize((int(x1 - x0) + 1, hgt))
        mask = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([x0, y0, x1, y1], radius=radius * self.k, fill=255)
        lay = self.layer()
        lay.paste(grad, (int(x0), int(y0)))
        out = self.layer()
        out.paste(lay, (0, 0), mask)
        self.paste(out)

    def shadow(self, b, r, offset=2, blur=2, alpha=70):
        """A soft drop shadow under a rounded box."""
        lay = self.layer()
        x0, y0, x1, y1 = b
        ImageDraw.Draw(lay).rounded_rectangle(
            self.box((x0, y0 + offset, x1, y1 + offset)), radius=r * self.k, fill=(20, 20, 60, alpha))
        self.paste(lay.filter(ImageFilter.GaussianBlur(blur * self.k)))

    def text(self, cx, cy, s, size, fill=(255, 255, 255), bold=True, outline=None, stroke=0):
        font = ImageFont.truetype(FONT_BOLD if bold else FONT_PLAIN, round(size * self.k))
        lay = self.layer()
        ImageDraw.Draw(lay).text(
            (cx * self.k, cy * self.k), s, font=font, fill=fill, anchor="mm",
            stroke_width=round(stroke * self.k), stroke_fill=outline)
        self.paste(lay)

    def image(self):
        # Area averaging of the supersampled pixels: smooth edges, no ringing.
        return self.img.resize((round(self.w * self.scale), round(self.h * self.scale)), Image.BOX)


def hd_name(path):
    root, ext = os.path.splitext(path)
    return root + "-hd" + ext


class Writer:
    """Writes pictures under the Resources folder and remembers what it wrote."""

    def __init__(self, root):
        self.root = root
        self.written = []
        self.captions = {}  # customID -> English text, gathered from the layouts

    def save_image(self, img, rel):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        opaque = img.getextrema()[3][0] == 255
        if opaque:
            img = img.convert("RGB")
        if opaque and img.width * img.height >= 200 * 200:
            # Large flat backgrounds keep their look in a palette and shrink a lot.
            img = img.quantize(256, method=Image.MEDIANCUT, dither=Image.NONE)
        img.save(path, optimize=True)
        self.written.append(rel)

    def picture(self, rel, w, h, draw, hd=True, clear_border=False):
        """Draws `draw(canvas)` on a w x h point canvas; writes rel (scale 1) and
        its "-hd" twin (scale 2). With clear_border the outermost pixels must be
        fully transparent (pictures shown through frames larger than they are)."""
        for scale, name in ((1, rel), (2, hd_name(rel))) if hd else ((1, rel),):
            c = Canvas(w, h, scale)
            draw(c)
            img = c.image()
            if clear_border:
                alpha = img.getchannel("A")
                edges = [alpha.crop(b).getextrema()[1] for b in
                         ((0, 0, img.width, 1), (0, img.height - 1, img.width, img.height),
                          (0, 0, 1, img.height), (img.width - 1, 0, img.width, img.height))]
                if max(edges):
                    raise ValueError(f"{name}: the border is not fully transparent")
            self.save_image(img, name)

    def text_file(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        self.written.append(rel)
