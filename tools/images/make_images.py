#!/usr/bin/python3
"""Regenerates every image of the page into bankassist/page/images/.

    /usr/bin/python3 tools/images/make_images.py [output-folder]

Needs Debian's python3-pil and fonts-noto-cjk (scripts/install-deps.sh).
The generated files are committed; run this after changing a drawing."""
import os
import sys

from PIL import Image

from draw import (AMBER, BOX_BORDER, FOOTER_BG, GREEN, GREY, GREY_DARK, HEAD_RED, ORANGE, PAGE_BG,
                  RED, RED_DARK, RED_LIGHT, SIDE_BG, TEAL, TITLE_RED, TOP_BG, WHITE, Canvas,
                  button, check_mark, emblem, save, save_animated_gif, shield, usb_key, vgradient)

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "bankassist", "page", "images")

BAND_TOP, BAND_BOTTOM = (214, 40, 42), (164, 18, 26)
BAND_Y, BAND_H = 23, 96        # the tab bar inside the window background
TAB_Y, TAB_X0, TAB_STEP = 29, 280, 89
TABS = [("check", "网银检测"), ("certificate", "证书管理"), ("link", "快速链接"),
        ("manage", "用户管家"), ("help", "互动帮助")]


def out(name):
    return os.path.join(OUT, name.lower())


# ---- window frame -------------------------------------------------------------

def band():
    return vgradient(778, BAND_H, BAND_TOP, BAND_BOTTOM)


def body_background():
    img = Image.new("RGBA", (778, 539), PAGE_BG + (255,))
    img.paste(vgradient(778, 23, TOP_BG, (252, 233, 231)), (0, 0))
    img.paste(band(), (0, BAND_Y))
    img.paste(vgradient(778, 23, (176, 32, 38), FOOTER_BG), (0, 516))
    c = Canvas(778, 539)
    c.line([(0, 22.5), (778, 22.5)], fill=(236, 196, 192), width=1)
    emblem(c, 52, BAND_Y + 46, 26, ring=WHITE, mark=RED)
    c.text((88, BAND_Y + 22), "岚川银行", 26, WHITE, bold=True)
    c.text((90, BAND_Y + 58), "LANCHUAN BANK  网银助手", 11, (255, 222, 218))
    img.alpha_composite(c.final())
    save(img, out("bodyBg.jpg"))


def tab_icon(c, kind, cx, cy, col):
    if kind == "check":
        shield(c, (cx - 17, cy - 20, cx + 17, cy + 20), col)
        check_mark(c, (cx - 9, cy - 8, cx + 10, cy + 8), RED if col == WHITE else WHITE, 3.5)
    elif kind == "certificate":
        c.rect((cx - 20, cy - 14, cx + 20, cy + 14), outline=col, width=3, radius=3)
        for dy in (-6, 0):
            c.line([(cx - 13, cy + dy), (cx + 3, cy + dy)], fill=col, width=2.5)
        c.ellipse((cx + 5, cy + 1, cx + 17, cy + 13), fill=col)
        c.polygon([(cx + 7, cy + 11), (cx + 4, cy + 21), (cx + 11, cy + 17), (cx + 18, cy + 21),
                   (cx + 15, cy + 11)], fill=col)
    elif kind == "link":
        c.ellipse((cx - 19, cy - 19, cx + 19, cy + 19), outline=col, width=3)
        c.ellipse((cx - 8, cy - 19, cx + 8, cy + 19), outline=col, width=2.5)
        c.line([(cx - 19, cy), (cx + 19, cy)], fill=col, width=2.5)
        c.arc((cx - 30, cy - 28, cx + 30, cy - 4), 40, 140, fill=col, width=2.5)
        c.arc((cx - 30, cy + 4, cx + 30, cy + 28), 220, 320, fill=col, width=2.5)
    elif kind == "manage":
        c.rect((cx - 21, cy - 8, cx + 21, cy + 18), fill=col, radius=3)
        c.rect((cx - 8, cy - 17, cx + 8, cy - 6), outline=col, width=3, radius=2)
        c.rect((cx - 21, cy + 1, cx + 21, cy + 4), fill=RED if col == WHITE else WHITE)
        c.rect((cx - 4, cy - 1, cx + 4, cy + 7), fill=col)
    elif kind == "help":
        c.ellipse((cx - 20, cy - 19, cx + 20, cy + 17), fill=col)
        c.polygon([(cx - 10, cy + 12), (cx - 14, cy + 22), (cx, cy + 14)], fill=col)
        c.text((cx, cy - 1), "?", 28, RED if col == WHITE else WHITE, bold=True, anchor="mm")


def tabs():
    strip = band()
    for i, (kind, caption) in enumerate(TABS):
        x = TAB_X0 + i * TAB_STEP
        bg = strip.crop((x, TAB_Y - BAND_Y, x + 87, TAB_Y - BAND_Y + 84))
        for on in (False, True):
            img = bg.copy()
            c = Canvas(87, 84)
            if on:
                c.rect((2, 2, 85, 82), fill=WHITE, radius=8)
                c.rect((2, 2, 85, 82), outline=(255, 210, 200), width=1, radius=8)
            col = RED if on else WHITE
            tab_icon(c, kind, 43.5, 32, col)
            c.text((43.5, 68), caption, 14, RED if on else WHITE, bold=True, anchor="mm")
            img.alpha_composite(c.final())
            save(img, out("nav_%s%s.jpg" % (kind, "_on" if on else "")))


def top_buttons():
    for name, w, close in (("ico_close.jpg", 35, True), ("ico_mini.jpg", 40, False)):
        img = vgradient(w, 21, TOP_BG, (252, 233, 231))
        c = Canvas(w, 21)
        cx = w / 2
        if close:
            c.rect((2, 2, w - 2, 19), fill=RED, radius=3)
            c.line([(cx - 4.5, 6), (cx + 4.5, 15)], fill=WHITE, width=2)
            c.line([(cx + 4.5, 6), (cx - 4.5, 15)], fill=WHITE, width=2)
        else:
            c.rect((3, 2, w - 3, 19), outline=(226, 170, 166), width=1, radius=3)
            c.line([(cx - 6, 13), (cx + 6, 13)], fill=TITLE_RED, width=2.2)
        img.alpha_composite(c.final())
        save(img, out(name))
    c = Canvas(13, 13)
    c.ellipse((0.5, 0.5, 12.5, 12.5), fill=TITLE_RED)
    c.text((6.5, 6.7), "i", 10, WHITE, bold=True, anchor="mm")
    save(c.final(), out("ico_about.gif"), TOP_BG)
    c = Canvas(13, 13)
    c.polygon([(6.5, 0.5), (12.5, 6.5), (6.5, 12.5), (0.5, 6.5)], fill=TITLE_RED)
    c.polygon([(4.5, 4), (9.5, 6.5), (4.5, 9)], fill=WHITE)
    save(c.final(), out("ico_guide.gif"), TOP_BG)
    img = Image.new("RGB", (1, 22), (236, 196, 192))
    save(img, out("ico_nav.gif"))


def footer_icons():
    for name, good in (("ico_isweb.gif", True), ("ico_noweb.gif", False)):
        c = Canvas(15, 16)
        col = (120, 220, 130) if good else (210, 210, 210)
        c.ellipse((1, 1.5, 14, 14.5), outline=col, width=1.4)
        c.ellipse((4.5, 1.5, 10.5, 14.5), outline=col, width=1.1)
        c.line([(1, 8), (14, 8)], fill=col, width=1.1)
        if not good:
            c.line([(8, 9), (14, 15)], fill=(255, 90, 80), width=2)
            c.line([(14, 9), (8, 15)], fill=(255, 90, 80), width=2)
        save(c.final(), out(name), FOOTER_BG)
    c = Canvas(17, 17)
    c.arc((2, 2, 15, 15), 200, 340, fill=WHITE, width=1.8)
    c.arc((2, 2, 15, 15), 20, 160, fill=WHITE, width=1.8)
    c.polygon([(13, 2.5), (16, 7.5), (11, 7.5)], fill=WHITE)
    c.polygon([(4, 14.5), (1, 9.5), (6, 9.5)], fill=WHITE)
    save(c.final(), out("ico_isupdate.gif"), FOOTER_BG)


# ---- boxes, bands and separators ---------------------------------------------------

def box_parts():
    for name, part in (("bg0.jpg", "top"), ("bg1.jpg", "mid"), ("bg2.jpg", "bottom")):
        c = Canvas(530, 5, PAGE_BG + (255,))
        if part == "mid":
            c.rect((0, -2, 529.5, 7), fill=WHITE, outline=BOX_BORDER, width=1)
        elif part == "top":
            c.rect((0.5, 0.5, 529.5, 12), fill=WHITE, outline=BOX_BORDER, width=1, radius=4)
        else:
            c.rect((0.5, -8, 529.5, 4.5), fill=WHITE, outline=BOX_BORDER, width=1, radius=4)
        save(c.final(), out(name))
    img = vgradient(530, 24, (244, 247, 247), (222, 232, 232))
    c = Canvas(530, 24)
    c.line([(0, 23.5), (530, 23.5)], fill=(160, 190, 192), width=1)
    img.alpha_composite(c.final())
    save(img, out("bg4.jpg"))
    for name, w, h in (("bg3.gif", 759, 59), ("bg8.gif", 759, 278)):
        c = Canvas(w, h, PAGE_BG + (255,))
        c.rect((0.5, 0.5, w - 0.5, h - 0.5), fill=WHITE, outline=BOX_BORDER, width=1, radius=5)
        if name == "bg8.gif":
            c.rect((1, 1, w - 1, 26), fill=(232, 240, 240), radius=4)
            c.line([(1, 26.5), (w - 1, 26.5)], fill=(160, 190, 192), width=1)
        save(c.final(), out(name))
    c = Canvas(502, 308, PAGE_BG + (255,))
    c.rect((0.5, 0.5, 501.5, 307.5), fill=WHITE, outline=BOX_BORDER, width=1, radius=5)
    c.rect((1, 1, 501, 28), fill=(252, 236, 232), radius=4)
    c.line([(1, 28.5), (501, 28.5)], fill=(232, 180, 172), width=1)
    c.line([(150.5, 1), (150.5, 307)], fill=(240, 226, 224), width=1)
    save(c.final(), out("bg7.gif"))


def side_parts():
    c = Canvas(218, 367, PAGE_BG + (255,))
    c.rect((0.5, 0.5, 217.5, 366.5), fill=SIDE_BG, outline=(236, 210, 206), width=1, radius=5)
    c.rect((1, 1, 217, 32), fill=(251, 229, 225), radius=4)
    c.line([(12, 32.5), (206, 32.5)], fill=HEAD_RED, width=1.2)
    save(c.final(), out("bg_right.gif"))
    img = Image.new("RGB", (200, 2), SIDE_BG)
    for x in range(0, 200, 4):
        img.putpixel((x, 0), (226, 190, 186))
        img.putpixel((x + 1, 0), (226, 190, 186))
    save(img, out("bg_right1.jpg"))
    img = Image.new("RGB", (520, 2), WHITE)
    for x in range(520):
        img.putpixel((x, 0), RED if x < 120 else (232, 210, 208))
    save(img, out("bg_right2.jpg"))
    c = Canvas(410, 82, WHITE + (255,))
    c.rect((0.5, 0.5, 409.5, 81.5), fill=(255, 248, 240), outline=(246, 214, 180), width=1, radius=5)
    c.rect((0.5, 0.5, 5, 81.5), fill=ORANGE, radius=2)
    save(c.final(), out("bg_right3.jpg"))
    c = Canvas(217, 73, SIDE_BG + (255,))
    c.rect((4, 3, 213, 70), fill=WHITE, outline=(240, 190, 182), width=1, radius=5)
    c.rect((4, 3, 9, 70), fill=RED, radius=2)
    save(c.final(), out("bg_right4.jpg"))


def layer_parts():
    c = Canvas(532, 297)
    c.rect((0.5, 0.5, 531.5, 296.5), fill=WHITE, outline=RED, width=1.5, radius=6)
    c.rect((1.5, 1.5, 530.5, 38), fill=(253, 236, 233), radius=5)
    c.line([(1.5, 38.5), (530.5, 38.5)], fill=(240, 190, 184), width=1)
    c.line([(506, 12), (515, 21)], fill=GREY_DARK, width=1.8)
    c.line([(515, 12), (506, 21)], fill=GREY_DARK, width=1.8)
    save(c.final(), out("tipbg.gif"), (120, 120, 120))
    c = Canvas(236, 89)
    c.rect((0.5, 0.5, 235.5, 88.5), fill=(252, 250, 250), outline=(226, 212, 210), width=1, radius=6)
    save(c.final(), out("tipbg1.gif"))
    img = Image.new("RGB", (480, 2), WHITE)
    for x in range(480):
        img.putpixel((x, 0), (236, 206, 202))
    save(img, out("tipbg2.gif"))
    c = Canvas(198, 65)
    emblem(c, 32, 32, 26)
    c.text((66, 8), "岚川银行", 24, RED, bold=True)
    c.text((67, 42), "LANCHUAN BANK", 11, GREY_DARK, bold=True)
    save(c.final(), out("tiplogo.gif"))


# ---- buttons ------------------------------------------------------------------

def buttons():
    save(button(96, 27, (226, 58, 52), (180, 20, 28), RED_DARK).final(), out("btn1.gif"))
    save(button(96, 27, (240, 96, 84), (204, 40, 44), RED).final(), out("btn-1.gif"))
    save(button(104, 36, (226, 58, 52), (180, 20, 28), RED_DARK).final(), out("btn2.gif"))
    save(button(51, 22, (255, 168, 60), (236, 118, 0), (208, 100, 0), radius=3).final(),
         out("btn3.gif"))
    save(button(51, 22, (255, 190, 100), (246, 140, 20), ORANGE, radius=3).final(), out("btn3-1.gif"))
    for name, light in (("btn_quick_check.jpg", False), ("btn_quick_check1.jpg", True)):
        c = button(152, 60, (238, 84, 70) if light else (224, 50, 46),
                   (206, 34, 38) if light else (172, 16, 24), RED_DARK, radius=8)
        c.ellipse((16, 16, 38, 38), outline=WHITE, width=3.5)
        c.line([(35, 35), (44, 44)], fill=WHITE, width=4.5)
        c.text((98, 30), "快速检测", 20, WHITE, bold=True, anchor="mm")
        save(c.final(), out(name))
    plain = ((255, 255, 255), (236, 236, 238), (196, 196, 200), TITLE_RED)
    plain_hover = ((255, 250, 248), (250, 232, 228), (220, 150, 140), RED)
    for name, style, label in (("btn_recheck.gif", plain, "重新检测"),
                               ("btn_recheck-1.gif", plain_hover, "重新检测")):
        save(button(91, 39, style[0], style[1], style[2], label, 15, style[3], radius=5).final(),
             out(name))
    save(button(91, 39, (226, 58, 52), (180, 20, 28), RED_DARK, "一键修复", 15, radius=5).final(),
         out("btn_repair.gif"))
    save(button(91, 39, (240, 96, 84), (204, 40, 44), RED, "一键修复", 15, radius=5).final(),
         out("btn_repair1.gif"))
    save(button(105, 30, (226, 58, 52), (180, 20, 28), RED_DARK, "重新检测", 14).final(),
         out("btn_recheck1.gif"))
    save(button(105, 30, (240, 96, 84), (204, 40, 44), RED, "重新检测", 14).final(),
         out("btn_recheck1-1.gif"))


# ---- status icons ----------------------------------------------------------------

def status_icons():
    c = Canvas(15, 13)
    c.ellipse((1, 0, 14, 13), fill=GREEN)
    check_mark(c, (3.5, 3, 11.5, 10), WHITE, 1.8)
    save(c.final(), out("ico_true.gif"))
    c = Canvas(13, 13)
    c.polygon([(6.5, 0.3), (12.8, 12.3), (0.2, 12.3)], fill=AMBER)
    c.line([(6.5, 4.3), (6.5, 8.2)], fill=WHITE, width=1.6)
    c.ellipse((5.7, 9.6, 7.3, 11.2), fill=WHITE)
    save(c.final(), out("ico_warring.gif"))
    c = Canvas(13, 13)
    c.ellipse((0, 0, 13, 13), fill=(222, 30, 36))
    c.line([(4, 4), (9, 9)], fill=WHITE, width=1.7)
    c.line([(9, 4), (4, 9)], fill=WHITE, width=1.7)
    save(c.final(), out("ico_wrong.gif"))

    def check_icon(c, spin=None):
        shield(c, (5, 3, 28, 30), RED)
        if spin is None:
            check_mark(c, (10, 10, 23, 22), WHITE, 2.6)
        else:
            c.ellipse((9.5, 9.5, 23.5, 23.5), outline=(255, 190, 186), width=2.4)
            c.arc((9.5, 9.5, 23.5, 23.5), spin, spin + 110, fill=WHITE, width=2.6)
        return c
    save(check_icon(Canvas(33, 33)).final(), out("ico_check.gif"))
    frames = [check_icon(Canvas(33, 33), spin=a).final() for a in range(0, 360, 30)]
    save_animated_gif(frames, out("ico_checking.gif"), WHITE, 70)


# ---- content icons -----------------------------------------------------------

def content_icons():
    c = Canvas(18, 18)
    c.ellipse((2, 2, 16, 16), fill=RED)
    c.polygon([(7, 5.5), (12.5, 9), (7, 12.5)], fill=WHITE)
    save(c.final(), out("ico.gif"))
    save(Image.new("RGB", (2, 49), (232, 222, 222)), out("ico0.jpg"))
    c = Canvas(14, 16)
    c.ellipse((1, 2, 13, 14), fill=RED)
    c.line([(4.5, 8), (9.5, 8)], fill=WHITE, width=1.6)
    c.polygon([(8, 5.5), (11, 8), (8, 10.5)], fill=WHITE)
    save(c.final(), out("ico_1.gif"))

    def tile(name, draw, bg=WHITE):
        c = Canvas(48, 48)
        c.rect((1, 1, 47, 47), fill=(253, 238, 236), radius=10)
        draw(c)
        save(c.final(), out(name), bg)
    tile("ico11.jpg", lambda c: (c.polygon([(24, 8), (40, 18), (8, 18)], fill=RED),
                                 [c.rect((x, 20, x + 4, 34), fill=RED) for x in (11, 18, 26, 33)],
                                 c.rect((8, 35, 40, 39), fill=RED)))
    tile("ico12.jpg", lambda c: (c.ellipse((17, 8, 31, 22), fill=RED),
                                 c.rect((10, 24, 38, 40), fill=RED, radius=8)))
    tile("ico13.jpg", lambda c: (c.rect((11, 9, 29, 40), fill=RED, radius=2),
                                 c.rect((29, 19, 38, 40), fill=RED_LIGHT, radius=2),
                                 [c.rect((14 + dx, 13 + dy, 17 + dx, 16 + dy), fill=WHITE)
                                  for dx in (0, 8) for dy in (0, 7, 14)]))
    tile("ico16.jpg", lambda c: (usb_key(c, 6, 18, 36, 13, RED, RED_DARK),
                                 c.ellipse((33, 8, 43, 18), fill=AMBER),
                                 check_mark(c, (35, 10, 41, 16), WHITE, 1.4)), (252, 250, 250))

    def side_icon(name, draw, size=32):
        c = Canvas(size, size)
        draw(c)
        save(c.final(), out(name), SIDE_BG)
    list_lines = lambda c, col: [c.line([(11, y), (23, y)], fill=WHITE, width=2) for y in (11, 16, 21)]
    side_icon("ico_fun.gif", lambda c: (c.rect((3, 3, 29, 29), fill=RED, radius=7), list_lines(c, RED),
                                        [c.ellipse((7, y - 1.2, 9.4, y + 1.2), fill=WHITE)
                                         for y in (11, 16, 21)]))
    side_icon("ico25.gif", lambda c: (c.rect((3, 3, 29, 29), fill=ORANGE, radius=7),
                                      list_lines(c, ORANGE),
                                      [c.ellipse((7, y - 1.2, 9.4, y + 1.2), fill=WHITE)
                                       for y in (11, 16, 21)]))

    def question(c, col):
        c.ellipse((3, 3, 29, 27), fill=col)
        c.polygon([(9, 23), (7, 30), (15, 25)], fill=col)
        c.text((16, 14.5), "?", 18, WHITE, bold=True, anchor="mm")
    side_icon("ico_ques.gif", lambda c: question(c, RED))
    side_icon("ico15.gif", lambda c: question(c, ORANGE))

    def cert(c, col):
        c.rect((5, 8, 42, 36), fill=WHITE, outline=col, width=2.5, radius=3)
        for y in (15, 21, 27):
            c.line([(10, y), (26, y)], fill=GREY, width=2)
        c.ellipse((28, 20, 40, 32), fill=col)
        c.polygon([(30, 30), (28, 41), (34, 37), (40, 41), (38, 30)], fill=col)

    def down_arrow(c, x, y, col):
        c.rect((x - 2.5, y - 9, x + 2.5, y + 1), fill=col)
        c.polygon([(x - 7, y), (x + 7, y), (x, y + 8)], fill=col)
    side_icon("ico_update.gif", lambda c: (cert(c, RED), down_arrow(c, 16, 32, GREEN)), 47)
    side_icon("ico_down.gif", lambda c: (cert(c, TEAL), down_arrow(c, 16, 32, GREEN)), 47)

    for name, sign in (("ques_add.gif", True), ("ques_rel.gif", False)):
        c = Canvas(10, 10)
        c.rect((0.5, 0.5, 9.5, 9.5), fill=ORANGE, radius=2)
        c.line([(2.5, 5), (7.5, 5)], fill=WHITE, width=1.3)
        if sign:
            c.line([(5, 2.5), (5, 7.5)], fill=WHITE, width=1.3)
        save(c.final(), out(name))
    for name, active in (("page_ico1.gif", True), ("page_ico2.gif", False)):
        c = Canvas(12, 12)
        c.ellipse((0.5, 0.5, 11.5, 11.5), fill=RED if active else GREY)
        save(c.final(), out(name), SIDE_BG)
    fill = vgradient(3, 8, (242, 92, 78), (190, 20, 28))
    save(fill, out("perl.gif"))
    c = Canvas(425, 8)
    c.rect((0, 0, 425, 8), fill=(236, 230, 230), outline=(218, 206, 206), width=1, radius=4)
    save(c.final(), out("perr.gif"))

    c = Canvas(52, 22)
    usb_key(c, 1, 5, 50, 12, (168, 178, 196), (110, 124, 150))
    save(c.final(), out("pic.gif"))
    c = Canvas(52, 22)
    usb_key(c, 1, 4, 50, 14, (44, 44, 50), RED)
    c.ellipse((30, 8, 36, 14), fill=(255, 196, 60))
    save(c.final(), out("pic2.gif"))

    c = Canvas(186, 16)
    c.rect((1, 1.5, 10, 14.5), fill=RED, radius=2.5)
    c.rect((3, 3.5, 8, 10), fill=WHITE, radius=1)
    c.text((15, 8.5), "客服热线：400-000-0000", 12, RED, bold=True, anchor="lm")
    save(c.final(), out("tel.gif"), SIDE_BG)


def main():
    os.makedirs(OUT, exist_ok=True)
    for step in (body_background, tabs, top_buttons, footer_icons, box_parts, side_parts,
                 layer_parts, buttons, status_icons, content_icons):
        step()


if __name__ == "__main__":
    main()
