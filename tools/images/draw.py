"""Drawing helpers shared by the page's image script: colours, fonts,
supersampled canvases and the shapes several images reuse."""
from PIL import Image, ImageDraw, ImageFont

RED = (200, 22, 29)
RED_DARK = (150, 14, 22)
RED_LIGHT = (232, 72, 64)
HEAD_RED = (220, 8, 24)
TITLE_RED = (172, 45, 38)
ORANGE = (239, 125, 0)
AMBER = (245, 166, 35)
GREEN = (46, 160, 67)
TEAL = (0, 89, 95)
WHITE = (255, 255, 255)
GREY = (200, 200, 204)
GREY_DARK = (120, 120, 126)
PAGE_BG = (246, 246, 248)
SIDE_BG = (253, 246, 245)
TOP_BG = (255, 247, 246)
FOOTER_BG = (158, 26, 31)
BOX_BORDER = (221, 214, 214)

SCALE = 4  # supersampling factor for smooth edges

_FONT_FILES = {
    False: "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    True: "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
}
_font_index = {}


def font(size, bold=False):
    """Noto Sans CJK, Simplified Chinese face, at the given pixel size."""
    path = _FONT_FILES[bold]
    if path not in _font_index:
        for i in range(10):
            face = ImageFont.truetype(path, 12, index=i)
            if face.getname()[0].endswith(" SC"):
                _font_index[path] = i
                break
        else:
            raise RuntimeError("no Simplified Chinese face in " + path)
    return ImageFont.truetype(path, size, index=_font_index[path])


class Canvas:
    """A supersampled RGBA drawing surface; coordinates are in final pixels."""

    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SCALE, h * SCALE), bg)
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def _s(v):
        return [round(x * SCALE) for x in v]

    def rect(self, box, fill=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle(self._s(box), radius=radius * SCALE, fill=fill,
                                 outline=outline, width=max(1, round(width * SCALE)))

    def ellipse(self, box, fill=None, outline=None, width=1):
        self.d.ellipse(self._s(box), fill=fill, outline=outline,
                       width=max(1, round(width * SCALE)))

    def line(self, pts, fill, width=1):
        flat = self._s([c for p in pts for c in p])
        self.d.line(flat, fill=fill, width=max(1, round(width * SCALE)), joint="curve")
        r = width * SCALE / 2
        for i in range(0, len(flat), 2):  # round caps
            x, y = flat[i], flat[i + 1]
            self.d.ellipse([x - r, y - r, x + r, y + r], fill=fill)

    def polygon(self, pts, fill=None, outline=None):
        self.d.polygon(self._s([c for p in pts for c in p]), fill=fill, outline=outline)

    def arc(self, box, start, end, fill, width=1):
        self.d.arc(self._s(box), start, end, fill=fill, width=max(1, round(width * SCALE)))

    def text(self, xy, s, size, fill, bold=False, anchor="la"):
        self.d.text(self._s(xy), s, font=font(size * SCALE, bold), fill=fill, anchor=anchor)

    def final(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def vgradient(w, h, top, bottom):
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        for x in range(w):
            px[x, y] = c
    return img


def flatten(img, matte):
    """Composites an RGBA image onto the colour it will sit on."""
    base = Image.new("RGBA", img.size, matte + (255,))
    base.alpha_composite(img.convert("RGBA"))
    return base.convert("RGB")


def save(img, path, matte=WHITE):
    rgb = flatten(img, matte) if img.mode == "RGBA" else img.convert("RGB")
    if path.lower().endswith(".jpg"):
        rgb.save(path, "JPEG", quality=92, optimize=True)
    else:
        rgb.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
            path, "GIF", optimize=True)


def save_animated_gif(frames, path, matte, ms):
    pal = [flatten(f, matte).quantize(colors=255, method=Image.Quantize.MEDIANCUT,
                                      dither=Image.Dither.NONE) for f in frames]
    pal[0].save(path, "GIF", save_all=True, append_images=pal[1:], duration=ms, loop=0,
                optimize=False, disposal=1)


# ---- shapes used by more than one image -------------------------------------

def emblem(c, x, y, r, ring=RED, mark=WHITE):
    """The bank's emblem: a disc holding a mountain under three river lines."""
    c.ellipse((x - r, y - r, x + r, y + r), fill=ring)
    c.polygon([(x - r * 0.62, y + r * 0.05), (x - r * 0.12, y - r * 0.55),
               (x + r * 0.18, y - r * 0.22), (x + r * 0.35, y - r * 0.40),
               (x + r * 0.66, y + r * 0.05)], fill=mark)
    for i, dy in enumerate((0.22, 0.42, 0.62)):
        yy = y + r * dy
        half = r * (0.62 - i * 0.12)
        c.line([(x - half, yy), (x - half / 2, yy - r * 0.07), (x, yy), (x + half / 2, yy - r * 0.07),
                (x + half, yy)], fill=mark, width=max(1, r * 0.09))


def check_mark(c, box, color, width):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    c.line([(x0 + w * 0.12, y0 + h * 0.55), (x0 + w * 0.40, y0 + h * 0.85),
            (x0 + w * 0.90, y0 + h * 0.18)], fill=color, width=width)


def shield(c, box, fill):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    c.polygon([(x0 + w / 2, y0), (x1, y0 + h * 0.16), (x1 - w * 0.04, y0 + h * 0.58),
               (x0 + w / 2, y1), (x0 + w * 0.04, y0 + h * 0.58), (x0, y0 + h * 0.16)], fill=fill)


def usb_key(c, x, y, w, h, body, cap, ring=None):
    """A USB token seen from above: plug on the left, body, key ring hole."""
    c.rect((x, y + h * 0.3, x + w * 0.18, y + h * 0.7), fill=(190, 190, 196), radius=1)
    c.rect((x + w * 0.16, y, x + w, y + h), fill=body, radius=h * 0.3)
    c.rect((x + w * 0.16, y, x + w * 0.34, y + h), fill=cap, radius=h * 0.2)
    c.ellipse((x + w * 0.84, y + h * 0.35, x + w * 0.93, y + h * 0.65), fill=ring or WHITE)


def button(w, h, top, bottom, border, label=None, size=14, color=WHITE, radius=4, matte=WHITE):
    c = Canvas(w, h)
    c.rect((0.5, 0.5, w - 0.5, h - 0.5), fill=border, radius=radius)
    grad = vgradient(w * SCALE, h * SCALE, top, bottom)
    mask = Image.new("L", grad.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([SCALE * 1.5, SCALE * 1.5, w * SCALE - SCALE * 1.5,
                                            h * SCALE - SCALE * 1.5], radius=(radius - 1) * SCALE,
                                           fill=255)
    c.img.paste(grad, (0, 0), mask)
    gloss = Image.new("RGBA", grad.size, (0, 0, 0, 0))
    ImageDraw.Draw(gloss).rounded_rectangle([SCALE * 2, SCALE * 2, w * SCALE - SCALE * 2, h * SCALE * 0.45],
                                            radius=(radius - 1) * SCALE, fill=(255, 255, 255, 34))
    c.img.alpha_composite(gloss)
    if label:
        c.text((w / 2, h / 2), label, size, color, bold=True, anchor="mm")
    return c
