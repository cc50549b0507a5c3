#!/usr/bin/env python3
"""Draws the sign-in screens' and the onboarding's pictures into Resources/: the four slideshow
photographs (drawn scenes), the sign-in buttons, logo, slogan and arrow, the account screen's input
background and button, the profile editor's badge and sex symbols, and the onboarding's background
and page pictures.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_signin.py [name ...]
The small pictures use make_art's supersampled shapes; the full-screen scenes are computed once per
pixel (they are smooth gradients and soft shapes, so they need no supersampling).
"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, jpeg, render, circle, ring, ellipse, rect, polygon, thick_line, any_of  # noqa: E402

W = (255, 255, 255, 255)
PINK = (254, 36, 84, 255)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def scene(path, w, h, shade):
    """shade(u, v) -> (r, g, b) with u, v in 0..1; written as a JPEG."""
    px = []
    for y in range(h):
        v = (y + 0.5) / h
        for x in range(w):
            r, g, b = shade((x + 0.5) / w, v)
            px += [int(max(0, min(255, r))), int(max(0, min(255, g))), int(max(0, min(255, b))), 255]
    jpeg(path, w, h, px)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def hills(u, base, amp, freq, phase):
    return base + amp * math.sin(u * freq + phase) + amp * 0.4 * math.sin(u * freq * 2.3 + phase * 1.7)


# --- The slideshow: four photographs of 640 x 1136 -------------------------------------------------

def photo_dusk(u, v):
    # A dusk sky over layered hills, the sun low behind them.
    sky = mix((36, 40, 92), (250, 150, 110), smooth(0.05, 0.62, v))
    sun = math.exp(-(((u - 0.62) / 0.09) ** 2 + ((v - 0.55) / 0.05) ** 2))
    c = mix(sky, (255, 226, 170), sun)
    for i, (base, amp, freq, tone) in enumerate(((0.60, 0.03, 5.0, (120, 70, 96)), (0.68, 0.035, 7.0, (84, 48, 80)), (0.78, 0.03, 4.0, (48, 28, 56)))):
        if v > hills(u, base, amp, freq, i * 1.3):
            c = mix(tone, (20, 12, 30), (v - base) * 1.5)
    return c


def photo_sea(u, v):
    # A bright sea under a pale sky with a white sail.
    if v < 0.5:
        c = mix((120, 180, 230), (220, 236, 246), v / 0.5)
        cloud = math.exp(-(((u - 0.3) / 0.22) ** 2 + ((v - 0.22) / 0.04) ** 2)) + math.exp(-(((u - 0.75) / 0.18) ** 2 + ((v - 0.3) / 0.03) ** 2))
        c = mix(c, (255, 255, 255), min(1, cloud))
    else:
        wave = 0.5 + 0.5 * math.sin(u * 60 + v * 140)
        c = mix((40, 120, 170), (10, 50, 100), (v - 0.5) * 1.6)
        c = mix(c, (170, 220, 240), 0.12 * wave * (1.2 - v))
    if 0.44 < v < 0.5 and abs(u - 0.42) < (v - 0.44) * 2.2:
        c = (250, 250, 248)
    if 0.5 <= v < 0.51 and abs(u - 0.42) < 0.06:
        c = (90, 60, 40)
    return c


def photo_forest(u, v):
    # Morning mist between dark pines.
    c = mix((210, 226, 214), (120, 150, 128), v)
    for i in range(9):
        cx = (i * 0.137 + 0.05) % 1.0
        top = 0.35 + 0.05 * math.sin(i * 2.1)
        depth = (i % 3) / 3
        if v > top and abs(u - cx) < (v - top) * 0.28:
            c = mix((30, 62, 44), c, 0.25 + depth * 0.45)
    mist = math.exp(-((v - 0.7) / 0.08) ** 2)
    return mix(c, (236, 240, 236), 0.55 * mist)


def photo_city(u, v):
    # A city at night: towers with lit windows against a violet sky.
    c = mix((18, 16, 48), (96, 50, 110), v)
    star = (int(u * 640) * 7919 + int(v * 1136) * 104729) % 997 == 0
    if star and v < 0.5:
        c = (240, 240, 255)
    for i in range(12):
        x0 = i / 12.0
        top = 0.42 + 0.22 * abs(math.sin(i * 1.9))
        if x0 + 0.01 < u < x0 + 0.075 and v > top:
            c = mix((28, 24, 52), (12, 10, 28), (v - top) * 2)
            wx, wy = (u - x0) * 640, (v - top) * 1136
            if int(wx) % 12 < 6 and int(wy) % 18 < 8 and (int(wx / 12) + int(wy / 18) * 3 + i) % 4 != 0:
                c = (255, 214, 120)
    glow = math.exp(-((v - 0.95) / 0.06) ** 2)
    return mix(c, (255, 150, 90), 0.35 * glow)


PHOTOS = [photo_dusk, photo_sea, photo_forest, photo_city]


def slideshow():
    for n, shade in enumerate(PHOTOS, 1):
        scene(os.path.join(ROOT, "login_00%d-568@2x.jpg" % n), 640, 1136, shade)


# --- The sign-in screen's own pictures -------------------------------------------------------------

def buttons():
    w, h = 488, 80
    bubbles = [ellipse(214, 38, 22, 18), ellipse(250, 48, 19, 15)]
    for name, colour in (("weixinlogin_nor", (66, 186, 60, 255)), ("weixinlogin_highlight", (48, 150, 44, 255))):
        layers = [(rounded(1, 1, w - 1, h - 1, 8), colour)] + [(b, W) for b in bubbles] + [(circle(206, 34, 3), colour), (circle(222, 34, 3), colour)]
        png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))
    eye = [ellipse(236, 46, 28, 19)]
    for name, colour in (("weibologin_nor", (230, 50, 58, 255)), ("weibologin_highlight", (186, 36, 44, 255))):
        layers = [(rounded(1, 1, w - 1, h - 1, 8), colour)] + [(e, W) for e in eye] + [(ellipse(236, 48, 10, 8), colour), (ring(262, 24, 8, 12), (255, 200, 60, 255))]
        png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))


def logo():
    # "Folio" in strokes: F, o, l, i, o.
    w, h = 228, 136
    t = 12
    strokes = [thick_line(30, 30, 30, 106, t), thick_line(30, 30, 66, 30, t), thick_line(30, 66, 58, 66, t),
               ring(96, 82, 14, 25), thick_line(138, 26, 138, 106, t), thick_line(166, 58, 166, 106, t),
               circle(166, 36, 8), ring(204, 82, 14, 25)]
    png(os.path.join(ROOT, "login_logo@2x.png"), w, h, render(w, h, [(any_of(*strokes), W)]))


def slogan():
    # A quiet ornament under the logo: a line, a diamond, a line.
    w, h = 320, 36
    layers = [(rect(40, 17, 140, 19), (255, 255, 255, 200)), (polygon([(160, 8), (170, 18), (160, 28), (150, 18)]), W),
              (rect(180, 17, 280, 19), (255, 255, 255, 200))]
    png(os.path.join(ROOT, "slogen@2x.png"), w, h, render(w, h, layers))


def small_icons():
    png(os.path.join(ROOT, "folio login arrow@2x.png"), 16, 24,
        render(16, 24, [(any_of(thick_line(4, 4, 12, 12, 3), thick_line(12, 12, 4, 20, 3)), (255, 255, 255, 230))]))
    png(os.path.join(ROOT, "closed@2x.png"), 44, 44,
        render(44, 44, [(circle(22, 22, 20), (0, 0, 0, 70)), (any_of(thick_line(14, 14, 30, 30, 3), thick_line(30, 14, 14, 30, 3)), W)]))


# --- The account screen ----------------------------------------------------------------------------

def account():
    w, h = 572, 182
    grey = (200, 200, 204, 255)
    layers = [(rounded(0, 0, w, h, 10), grey), (rounded(2, 2, w - 2, h - 2, 9), W), (rect(20, 90, w - 20, 92), (220, 220, 224, 255)),
              # a person and a lock at the start of the two fields
              (circle(44, 36, 10), grey), (ellipse(44, 64, 18, 10), grey), (ring(44, 124, 8, 12), grey), (rounded(30, 128, 58, 156, 3), grey)]
    png(os.path.join(ROOT, "input_bg@2x.png"), w, h, render(w, h, layers))
    n = 80
    png(os.path.join(ROOT, "orchid_login_btn@2x.png"), n, n, render(n, n, [(rounded(0, 0, n, n, 10), PINK)]))


# --- The profile editor ----------------------------------------------------------------------------

def profile_editor():
    n = 44
    camera = [rounded(8, 14, 36, 34, 4), rect(16, 10, 28, 15)]
    png(os.path.join(ROOT, "portrait@2x.png"), n, n, render(n, n, [(c, W) for c in camera] + [(circle(22, 24, 6), (255, 150, 40, 255))]))
    s = 28
    male = any_of(ring(11, 17, 6, 8.5), thick_line(16, 12, 24, 4, 2.5), thick_line(18, 4, 24, 4, 2.5), thick_line(24, 4, 24, 10, 2.5))
    png(os.path.join(ROOT, "male@2x.png"), s, s, render(s, s, [(male, W)]))
    female = any_of(ring(14, 10, 6, 8.5), thick_line(14, 18, 14, 27, 2.5), thick_line(9, 23, 19, 23, 2.5))
    png(os.path.join(ROOT, "female@2x.png"), s, s, render(s, s, [(female, W)]))


# --- The onboarding --------------------------------------------------------------------------------

def background_shade(u, v):
    c = mix((252, 120, 90), (250, 70, 96), v)
    glow = math.exp(-(((u - 0.5) / 0.5) ** 2 + ((v - 0.2) / 0.25) ** 2))
    return mix(c, (255, 190, 140), 0.5 * glow)


def onboarding_background():
    scene(os.path.join(ROOT, "newfeature-plus-bg@2x.jpg"), 640, 1136, background_shade)


# Where a page picture lies on the 375 x 667 screen (points): k x 205 wide from k x 204 down to the
# bottom, centred; around the phone it shows the background that lies under it there.
K = 375 / 320.0
PICTURE = ((375 - K * 205) / 2, K * 204, K * 205, 667 - K * 204)


def phone(page):
    """The page picture: a phone seen from the front, its screen showing what the page tells."""
    def shade(u, v):
        x, y = u * 410, v * 730
        c = background_shade((PICTURE[0] + u * PICTURE[2]) / 375, (PICTURE[1] + v * PICTURE[3]) / 667)
        # A whole phone in the upper part, so the last page's start button below it shows on the
        # background.
        body = rounded(50, 16, 360, 540, 40)
        screen = rect(66, 84, 344, 480)
        if not body(x, y):
            return c
        if not screen(x, y):
            return (250, 250, 250) if not (circle(205, 50, 8)(x, y) or circle(205, 510, 16)(x, y)) else (210, 210, 214)
        # The screen's content is laid out on a 322 x 650 screen from (44, 110).
        x, y = 44 + (x - 66) * 322 / 278, 110 + (y - 84) * 650 / 396
        c = (246, 244, 240)
        if page == 1:
            # text lines, one being added (pink) and one struck out
            for i in range(7):
                if 160 + i * 52 < y < 178 + i * 52 and 80 < x < 330 - (i % 3) * 40:
                    c = PINK[:3] if i == 2 else (190, 188, 196)
            if 321 < y < 325 and 80 < x < 250:
                c = (90, 90, 96)
        elif page == 2:
            # a picture flying in along an arc
            for i in range(5):
                a = i * 0.35
                cx, cy = 110 + 150 * math.sin(a), 560 - 330 * math.sin(a / 1.4)
                if abs(x - cx) < 44 - i * 4 and abs(y - cy) < 34 - i * 3:
                    c = mix((255, 180, 150), PINK[:3], i / 4)
        elif page == 3:
            # a simple editor: the page and a thin tool bar
            if 90 < x < 320 and 150 < y < 560:
                c = (255, 255, 255) if not (110 < x < 300 and 170 < y < 380) else (150, 196, 230)
            if 640 < y < 700:
                c = (60, 60, 66) if not (int(x / 64) % 2 and 656 < y < 684) else (240, 240, 240)
        elif page == 4:
            # pages added in a batch, stacked
            for i in range(4):
                if rounded(90 + i * 22, 180 + i * 60, 280 + i * 22, 440 + i * 60, 10)(x, y):
                    c = mix((255, 255, 255), (255, 200, 190), i / 3)
        else:
            # the new version's badge
            # round on the phone's screen, whose content is stretched 1.417 times upright
            d = math.hypot(x - 205, (y - 380) / 1.417)
            if d <= 110:
                c = PINK[:3] if not 80 <= d <= 92 else (255, 255, 255)
        return c
    for suffix in ("L", "S"):
        scene(os.path.join(ROOT, "0%d-%s@2x.jpg" % (page, suffix)), 410, 730, shade)


def main():
    jobs = {"slideshow": slideshow, "buttons": buttons, "logo": logo, "slogan": slogan, "small": small_icons, "account": account,
            "profile": profile_editor, "onboarding-bg": onboarding_background}
    for p in range(1, 6):
        jobs["page%d" % p] = (lambda p: lambda: phone(p))(p)
    only = set(sys.argv[1:])
    for name, job in jobs.items():
        if not only or name in only:
            job()
            print("drew", name)


if __name__ == "__main__":
    main()
