#!/usr/bin/env python3
"""Draws the UI kit's own small pictures (icons, bar art, tip pictures) into Resources/.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art.py
Pictures are drawn with 4x4 supersampling from simple shapes; PNGs are written with zlib, JPEGs
through cjpeg (libjpeg-turbo-progs).
"""
import math, os, struct, subprocess, sys, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "Resources")


def png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, d):
        c = t + d
        return struct.pack(">I", len(d)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def jpeg(path, w, h, px):
    ppm = b"P6\n%d %d\n255\n" % (w, h) + bytes(v for i in range(w * h) for v in px[i * 4:i * 4 + 3])
    out = subprocess.run(["cjpeg", "-quality", "85"], input=ppm, capture_output=True, check=True).stdout
    with open(path, "wb") as f:
        f.write(out)


def render(w, h, layers, bg=(0, 0, 0, 0)):
    """layers: list of (inside(x, y) -> bool, (r, g, b, a)) drawn in order, coordinates in pixels."""
    px = []
    ss = 4
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    fx, fy = x + (sx + 0.5) / ss, y + (sy + 0.5) / ss
                    c = list(bg)
                    for inside, col in layers:
                        if inside(fx, fy):
                            a = col[3] / 255.0
                            c = [col[i] * a + c[i] * (1 - a) for i in range(3)] + [255 * (a + c[3] / 255.0 * (1 - a))]
                    # premultiply for averaging
                    acc[0] += c[0] * c[3]; acc[1] += c[1] * c[3]; acc[2] += c[2] * c[3]; acc[3] += c[3]
            n = ss * ss
            a = acc[3] / n
            if a > 0:
                px += [round(acc[0] / n / a), round(acc[1] / n / a), round(acc[2] / n / a), round(a)]
            else:
                px += [0, 0, 0, 0]
    return px


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(pts):
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]; xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def thick_line(x0, y0, x1, y1, t):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy
        u = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / l2))
        px, py = x0 + u * dx, y0 + u * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (t / 2) ** 2
    return inside


def any_of(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


W = (255, 255, 255, 255)
GREY = (190, 190, 190, 255)


def icon(name, colour, glyph, size=94):
    s = size / 94.0
    layers = [(circle(47 * s, 47 * s, 46 * s), colour)] + [(g(s), W) for g in glyph]
    png(os.path.join(ROOT, name + "@2x.png"), size, size, render(size, size, layers))


def star(cx, cy, r0, r1):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r1 if i % 2 == 0 else r0
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def main():
    os.makedirs(ROOT, exist_ok=True)
    only = set(sys.argv[1:])
    jobs = {}
    wechat = [lambda s: ellipse(38 * s, 42 * s, 20 * s, 16 * s), lambda s: ellipse(58 * s, 56 * s, 17 * s, 14 * s)]
    jobs["wechat_btn"] = lambda: icon("wechat_btn", (45, 193, 0, 255), wechat)
    jobs["wechat friends_btn"] = lambda: icon("wechat friends_btn", (106, 196, 51, 255), [lambda s: ring(47 * s, 47 * s, 14 * s, 24 * s)])
    jobs["weibo"] = lambda: icon("weibo", (230, 22, 45, 255), [lambda s: ellipse(44 * s, 54 * s, 24 * s, 16 * s), lambda s: ring(66 * s, 30 * s, 8 * s, 12 * s)])
    qq = [lambda s: ellipse(47 * s, 50 * s, 15 * s, 22 * s), lambda s: circle(47 * s, 28 * s, 12 * s)]
    jobs["qq_btn"] = lambda: icon("qq_btn", (18, 183, 245, 255), qq)
    jobs["qq_btn_unable"] = lambda: icon("qq_btn_unable", GREY, qq)
    qz = [lambda s: star(47 * s, 49 * s, 11 * s, 26 * s)]
    jobs["qzone_btn"] = lambda: icon("qzone_btn", (254, 206, 0, 255), qz)
    jobs["qzone_btn_unable"] = lambda: icon("qzone_btn_unable", GREY, qz)
    jobs["copy link_btn"] = lambda: icon("copy link_btn", (80, 140, 210, 255), [lambda s: ring(38 * s, 52 * s, 8 * s, 14 * s), lambda s: ring(56 * s, 42 * s, 8 * s, 14 * s)])
    qr = [lambda s: ring(0, 0, 0, 0)]
    cells = [(0, 0), (2, 0), (0, 2), (1, 1), (2, 2), (2, 1)]
    jobs["code_btn"] = lambda: icon("code_btn", (60, 66, 69, 255), [lambda s, c=c: rect((27 + c[0] * 14) * s, (27 + c[1] * 14) * s, (38 + c[0] * 14) * s, (38 + c[1] * 14) * s) for c in cells])
    orange = (250, 97, 67, 255)
    jobs["edit work_btn"] = lambda: icon("edit work_btn", orange, [lambda s: thick_line(32 * s, 62 * s, 60 * s, 34 * s, 10 * s), lambda s: polygon([(26 * s, 68 * s), (28 * s, 58 * s), (36 * s, 66 * s)])])
    jobs["report_btn"] = lambda: icon("report_btn", orange, [lambda s: rect(42 * s, 24 * s, 52 * s, 56 * s), lambda s: circle(47 * s, 67 * s, 6 * s)])
    jobs["privacy work_btn"] = lambda: icon("privacy work_btn", (140, 90, 200, 255), [lambda s: rect(30 * s, 44 * s, 64 * s, 68 * s), lambda s: ring(47 * s, 44 * s, 8 * s, 13 * s)])
    jobs["release work_btn"] = lambda: icon("release work_btn", (40, 170, 120, 255), [lambda s: polygon([(47 * s, 22 * s), (68 * s, 46 * s), (26 * s, 46 * s)]), lambda s: rect(41 * s, 44 * s, 53 * s, 70 * s)])
    jobs["delete work_btn"] = lambda: icon("delete work_btn", (220, 60, 60, 255), [lambda s: thick_line(32 * s, 32 * s, 62 * s, 62 * s, 9 * s), lambda s: thick_line(62 * s, 32 * s, 32 * s, 62 * s, 9 * s)])

    def navbar():
        w, h = 20, 128
        png(os.path.join(ROOT, "navbar_background@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), (250, 250, 250, 255)), (rect(0, h - 1, w, h), (221, 221, 221, 255))]))
    jobs["navbar_background"] = navbar

    def chevron(name, w, h, colour):
        t = w * 0.28
        g = any_of(thick_line(w - t, t / 2 + 1, t, h / 2, t), thick_line(t, h / 2, w - t, h - t / 2 - 1, t))
        png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, [(g, colour)]))
    jobs["back_btn_normal"] = lambda: chevron("back_btn_normal", 22, 38, orange)
    jobs["back_btn_highlighted"] = lambda: chevron("back_btn_highlighted", 22, 38, (250, 97, 67, 128))
    jobs["back_btn"] = lambda: chevron("back_btn", 26, 42, orange)

    def whirlet():
        n = 50
        png(os.path.join(ROOT, "color_o@2x.png"), n, n, render(n, n, [(ring(25, 25, 17, 23), (230, 230, 230, 255))]))
        arc = lambda x, y: ring(25, 25, 17, 23)(x, y) and math.atan2(y - 25, x - 25) < -0.2 and math.atan2(y - 25, x - 25) > -2.6
        png(os.path.join(ROOT, "color_c@2x.png"), n, n, render(n, n, [(arc, (254, 36, 84, 255))]))
    jobs["color"] = whirlet

    def likes():
        w, h = 26, 24
        heart = lambda x, y: ((x - 13) / 12) ** 2 + ((y - 11) / 11 - math.sqrt(abs((x - 13) / 12)) * 0.8) ** 2 <= 1
        png(os.path.join(ROOT, "likes_btn_nor@2x.png"), w, h, render(w, h, [(heart, (160, 160, 160, 255))]))
    jobs["likes_btn_nor"] = likes
    jobs["down arrow"] = lambda: png(os.path.join(ROOT, "down arrow@2x.png"), 24, 24, render(24, 24, [(polygon([(4, 8), (20, 8), (12, 17)]), (61, 66, 69, 255))]))

    def tips():
        # Tip screens: a tall picture with a header band and numbered step blocks.
        for name, colour in (("hogetphoto", (80, 140, 210, 255)), ("hophoto", (250, 97, 67, 255)), ("homessage", (40, 170, 120, 255))):
            w, h = 160, 480
            layers = [(rect(0, 0, w, h), (255, 255, 255, 255)), (rect(0, 0, w, 60), colour)]
            for i in range(4):
                y = 90 + i * 95
                layers += [(circle(24, y + 20, 12), colour), (rect(46, y + 8, 140, y + 14), (200, 200, 200, 255)), (rect(46, y + 26, 120, y + 32), (220, 220, 220, 255)), (rect(20, y + 44, 140, y + 80), (240, 240, 240, 255))]
            jpeg(os.path.join(ROOT, name + ".jpg"), w, h, render(w, h, layers))
        w, h = 80, 20
        jpeg(os.path.join(ROOT, "work_pic.jpg"), w, h, render(w, h, [(rect(0, 0, w, h), (250, 230, 200, 255)), (ellipse(40, 10, 30, 6), (250, 97, 67, 255))]))
    jobs["tips"] = tips

    # --- Editor tools: the panels' and bars' pictures -----------------------------------------------
    def editor_tools():
        grey = (85, 89, 90, 255)
        def save(name, w, h, layers):
            png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))
        # Done button of the text panel: an orange disc with a white tick (40 x 40 points).
        save("edit finish_btn", 80, 80, [(circle(40, 40, 36), orange), (thick_line(24, 42, 35, 53, 7), W), (thick_line(35, 53, 57, 29, 7), W)])
        # Direction and alignment glyphs (18 x 18 points), grey lines the panel tints white when marked.
        bars = lambda rows: any_of(*[rect(x0, y, x1, y + 3) for (x0, x1, y) in rows])
        save("horizontal_nor", 36, 36, [(bars([(6, 30, 8), (6, 30, 16), (6, 30, 24)]), grey)])
        save("vertical_nor", 36, 36, [(any_of(rect(8, 6, 11, 30), rect(16, 6, 19, 30), rect(24, 6, 27, 30)), grey)])
        save("left_nor", 36, 36, [(bars([(6, 30, 7), (6, 22, 14), (6, 30, 21), (6, 18, 28)]), grey)])
        save("middle_nor", 36, 36, [(bars([(6, 30, 7), (10, 26, 14), (6, 30, 21), (12, 24, 28)]), grey)])
        save("right_nor", 36, 36, [(bars([(6, 30, 7), (14, 30, 14), (6, 30, 21), (18, 30, 28)]), grey)])
        # Preview button (30 x 30 points): a play triangle in a ring.
        play = polygon([(24, 18), (24, 42), (43, 30)])
        save("play_btn_nor", 60, 60, [(ring(30, 30, 24, 28), (61, 66, 69, 255)), (play, (61, 66, 69, 255))])
        save("play_btn_high", 60, 60, [(ring(30, 30, 24, 28), orange), (play, orange)])
        save("preview_btn_disable", 60, 60, [(ring(30, 30, 24, 28), (200, 200, 200, 255)), (play, (200, 200, 200, 255))])
        # The hint above the bar's last slot (91 x 30 points): an orange bubble pointing down.
        bubble = any_of(rect(4, 2, 178, 46), polygon([(80, 46), (102, 46), (91, 58)]))
        save("add format tip", 182, 60, [(bubble, orange), (rect(24, 20, 158, 27), W)])
        # Add-page button (40 x 40 points) and the add menu's pictures.
        plus = any_of(rect(37, 20, 43, 60), rect(20, 37, 60, 43))
        save("add_btn_nor", 80, 80, [(circle(40, 40, 36), orange), (plus, W)])
        letter_t = any_of(rect(24, 22, 56, 29), rect(36, 22, 44, 60))
        save("text_btn", 80, 80, [(circle(40, 40, 38), (80, 140, 210, 255)), (letter_t, W)])
        save("text_disable_btn", 80, 80, [(circle(40, 40, 38), (213, 213, 213, 255)), (letter_t, W)])
        page = any_of(rect(24, 18, 56, 62))
        save("new page_btn", 80, 80, [(circle(40, 40, 38), (40, 170, 120, 255)), (page, W), (plus, (40, 170, 120, 255))])
        # The layout-switch strip's tab (52 x 91 points): white chevrons on transparent, the view is red.
        save("more_page", 104, 182, [(any_of(thick_line(40, 70, 60, 91, 8), thick_line(60, 91, 40, 112, 8)), W)])
        # Order button of the navigation bar: three stacked lines in the 15 x 9 points the bar's
        # next button gives its picture.
        lines = any_of(rect(0, 0, 30, 3), rect(0, 7.5, 30, 10.5), rect(0, 15, 30, 18))
        save("order_btn_normal", 30, 18, [(lines, (61, 66, 69, 255))])
        save("order_btn_highlighted", 30, 18, [(lines, orange)])
        # The toast's "100" icon (the length-limit warning), in the HUD's own picture bundle.
        os.makedirs(os.path.join(ROOT, "HUD.bundle"), exist_ok=True)
        bang = any_of(rect(34, 16, 40, 46), circle(37, 55, 4))
        png(os.path.join(ROOT, "HUD.bundle", "100@2x.png"), 74, 74, render(74, 74, [(ring(37, 37, 30, 35), W), (bang, W)]))
    jobs["editor tools"] = editor_tools

    # The page canvas and its tiles.
    pink = (254, 36, 84, 255)

    def folio_placeholder():
        # The page surface shown while a layout's picture loads or when it has none.
        w, h = 320, 568
        layers = [(rect(0, 0, w, h), (240, 238, 234, 255)), (ring(160, 250, 38, 44), (205, 202, 196, 255)),
                  (rect(150, 226, 158, 276), (205, 202, 196, 255)), (rect(150, 226, 176, 234), (205, 202, 196, 255)),
                  (rect(150, 246, 172, 253), (205, 202, 196, 255)), (rect(110, 330, 210, 336), (220, 217, 212, 255))]
        jpeg(os.path.join(ROOT, "folio.jpg"), w, h, render(w, h, layers))
    jobs["folio"] = folio_placeholder

    def layout_icon():
        n = 44
        cells = [rect(8, 8, 20, 20), rect(24, 8, 36, 20), rect(8, 24, 20, 36), rect(24, 24, 36, 36)]
        png(os.path.join(ROOT, "change format_nor_btn@2x.png"), n, n, render(n, n, [(c, pink) for c in cells]))
    jobs["change format_nor_btn"] = layout_icon

    def add_icon():
        n = 44
        png(os.path.join(ROOT, "edit add_nor_btn@2x.png"), n, n, render(n, n, [(rect(19, 8, 25, 36), pink), (rect(8, 19, 36, 25), pink)]))
    jobs["edit add_nor_btn"] = add_icon

    def press_mask():
        w, h = 40, 40
        png(os.path.join(ROOT, "btn_mask@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), (0, 0, 0, 70))]))
    jobs["btn_mask"] = press_mask

    def arrows():
        w, h = 52, 76
        for side in ("left", "right"):
            for suffix, colour in (("", (255, 255, 255, 255)), ("_highlight", (254, 36, 84, 255))):
                if side == "left":
                    g = any_of(thick_line(34, 18, 18, 38, 7), thick_line(18, 38, 34, 58, 7))
                else:
                    g = any_of(thick_line(18, 18, 34, 38, 7), thick_line(34, 38, 18, 58, 7))
                layers = [(rect(0, 0, w, h), (0, 0, 0, 90)), (g, colour)]
                png(os.path.join(ROOT, side + "Direction" + suffix + "@2x.png"), w, h, render(w, h, layers))
    jobs["directions"] = arrows

    def change_picture():
        n = 68
        layers = [(circle(34, 34, 33), pink), (rect(18, 26, 50, 48), W), (circle(34, 37, 8), pink), (circle(34, 37, 5), W), (rect(27, 21, 41, 27), W)]
        png(os.path.join(ROOT, "changepic_btn@2x.png"), n, n, render(n, n, layers))
    jobs["changepic_btn"] = change_picture

    def more_pages():
        w, h = 184, 200
        grey = (190, 188, 200, 255)
        layers = [(ring(92, 88, 52, 60), grey), (rect(88, 60, 96, 116), grey), (rect(64, 84, 120, 92), grey),
                  (rect(52, 168, 132, 174), grey)]
        png(os.path.join(ROOT, "more pic_btn@2x.png"), w, h, render(w, h, layers))
    jobs["more pic_btn"] = more_pages

    # The editor's layout and filter strips: the selection pictures laid over a chosen cell.
    def layout_selected():
        # A pink frame, clear inside, with a tick badge in the bottom right corner.
        w, h = 120, 180
        inner = rect(6, 6, w - 6, h - 6)
        frame = lambda x, y: not inner(x, y)
        tick = any_of(thick_line(w - 30, h - 22, w - 22, h - 14, 4), thick_line(w - 22, h - 14, w - 10, h - 30, 4))
        layers = [(frame, pink), (circle(w - 20, h - 22, 16), pink), (tick, W)]
        png(os.path.join(ROOT, "selected_bg@2x.png"), w, h, render(w, h, layers))
    jobs["selected_bg"] = layout_selected

    def filter_chosen():
        # A translucent pink wash with a white tick in the middle.
        n = 91
        tick = any_of(thick_line(28, 46, 40, 58, 6), thick_line(40, 58, 64, 32, 6))
        png(os.path.join(ROOT, "filterChose@2x.png"), n, n, render(n, n, [(tick, W)], bg=(254, 36, 84, 150)))
    jobs["filterChose"] = filter_chosen

    # The sticker frame's handles and the text guide.
    def sticker_handles():
        n = 50
        arrow = any_of(thick_line(15, 15, 35, 35, 4), thick_line(35, 35, 35, 24, 4), thick_line(35, 35, 24, 35, 4),
                       thick_line(15, 15, 15, 26, 4), thick_line(15, 15, 26, 15, 4))
        png(os.path.join(ROOT, "scale_btn@2x.png"), n, n, render(n, n, [(circle(25, 25, 24), pink), (arrow, W)]))
        cross = any_of(thick_line(16, 16, 34, 34, 4), thick_line(34, 16, 16, 34, 4))
        png(os.path.join(ROOT, "deleteBtn@2x.png"), n, n, render(n, n, [(circle(25, 25, 24), pink), (cross, W)]))
    jobs["sticker handles"] = sticker_handles

    def text_assist():
        # Guide lines over the page: thirds and the centre cross, in translucent white.
        w, h = 320, 504
        guide = (255, 255, 255, 150)
        layers = [(rect(w / 3 - 1, 0, w / 3 + 1, h), guide), (rect(2 * w / 3 - 1, 0, 2 * w / 3 + 1, h), guide),
                  (rect(0, h / 3 - 1, w, h / 3 + 1), guide), (rect(0, 2 * h / 3 - 1, w, 2 * h / 3 + 1), guide)]
        png(os.path.join(ROOT, "text_ssist@2x.png"), w, h, render(w, h, layers))
    jobs["text_ssist"] = text_assist

    # The editor screen's own buttons: close (top left), page menu (top right), and the layout
    # strip's tab that offers more layouts (30 x 91 points, its caption drawn over it).
    def editor_screen():
        dark = (61, 66, 69, 255)
        n = 65
        cross = any_of(thick_line(22, 22, 43, 43, 4), thick_line(43, 22, 22, 43, 4))
        for name, colour in (("edit closed_btn_nor", dark), ("edit closed_btn_high", pink)):
            png(os.path.join(ROOT, name + "@2x.png"), n, n, render(n, n, [(circle(32.5, 32.5, 30), colour), (cross, W)]))
        bars = any_of(rect(20, 22, 45, 25), rect(20, 31, 45, 34), rect(20, 40, 45, 43))
        for name, colour in (("edit order_btn_nor", dark), ("edit order_high", pink)):
            png(os.path.join(ROOT, name + "@2x.png"), n, n, render(n, n, [(circle(32.5, 32.5, 30), colour), (bars, W)]))
        w, h = 60, 182
        png(os.path.join(ROOT, "more_page_change@2x.png"), w, h, render(w, h, [(rect(0, 0, w - 8, h), pink)]))
    jobs["editor screen"] = editor_screen

    # The picture elements: the replaceable picture's badge, the multi-picture editor's button and
    # the filter panel's change-photo buttons.
    def picture_elements():
        w, h = 124, 54
        tick = any_of(thick_line(20, 28, 28, 36, 5), thick_line(28, 36, 42, 18, 5))
        bar = any_of(rect(52, 16, 108, 21), rect(52, 26, 96, 31), rect(52, 36, 102, 41))
        png(os.path.join(ROOT, "apply_btn@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), pink), (tick, W), (bar, W)]))
        n = 82
        plus = any_of(rect(38, 22, 44, 60), rect(22, 38, 60, 44))
        png(os.path.join(ROOT, "addPage@2x.png"), n, n, render(n, n, [(circle(41, 41, 40), (0, 0, 0, 110)), (ring(41, 41, 34, 38), W), (plus, W)]))
        camera = [(rect(24, 34, 68, 66), W), (circle(46, 50, 11), pink), (circle(46, 50, 7), W), (rect(38, 28, 54, 34), W)]
        png(os.path.join(ROOT, "photoChange_btn@2x.png"), 91, 92, render(91, 92, [(rect(0, 0, 91, 92), pink)] + camera))
        png(os.path.join(ROOT, "photoChangeLittle_btn@2x.png"), 46, 92,
            render(46, 92, [(rect(0, 0, 46, 92), pink), (rect(10, 36, 36, 58), W), (circle(23, 47, 6), pink), (rect(17, 32, 29, 36), W)]))
    jobs["picture elements"] = picture_elements

    def next_arrow():
        # The style step's next button: a white chevron pointing right (tinted grey when disabled).
        w, h = 16, 28
        g = any_of(thick_line(3, 3, 13, 14, 3.4), thick_line(13, 14, 3, 25, 3.4))
        png(os.path.join(ROOT, "previous_btn_right@2x.png"), w, h, render(w, h, [(g, (255, 255, 255, 255))]))
    jobs["previous_btn_right"] = next_arrow

    def photo_picker():
        # The photo picker: close cross, camera item, album check mark, the tick icons of the grid
        # and the no-access picture.
        ink = (61, 66, 69, 255)
        white = (255, 255, 255, 255)
        red = (254, 36, 84, 255)
        png(os.path.join(ROOT, "cancel_muImage@2x.png"), 46, 46,
            render(46, 46, [(thick_line(10, 10, 36, 36, 4), ink), (thick_line(36, 10, 10, 36, 4), ink)]))
        body = [(rect(14, 22, 74, 62), white), (rect(32, 14, 56, 22), white), (circle(44, 42, 14), (250, 97, 67, 255)),
                (circle(44, 42, 9), white), (circle(64, 29, 3), (250, 97, 67, 255))]
        png(os.path.join(ROOT, "carema_btn@2x.png"), 88, 76, render(88, 76, body))
        bundle = os.path.join(ROOT, "PicaAssetPickerController.bundle")
        os.makedirs(bundle, exist_ok=True)
        tick = any_of(thick_line(15, 28, 23, 36, 4.4), thick_line(23, 36, 39, 19, 4.4))
        png(os.path.join(bundle, "picaAP_ico_photo_thumb_check@2x.png"), 54, 54,
            render(54, 54, [(circle(27, 27, 24), white), (circle(27, 27, 21), red), (tick, white)]))
        png(os.path.join(bundle, "picaAP_ico_photo_thumb_uncheck@2x.png"), 54, 54,
            render(54, 54, [(ring(27, 27, 21, 24), (255, 255, 255, 235)), (circle(27, 27, 21), (0, 0, 0, 90))]))
        mark = any_of(thick_line(4, 16, 14, 26, 4), thick_line(14, 26, 36, 4, 4))
        png(os.path.join(bundle, "picaAP_ico_checkMark@2x.png"), 40, 30, render(40, 30, [(mark, red)]))
        w, h = 477, 352
        grey = (200, 203, 206, 255)
        frame = [(rect(108, 60, 368, 250), grey), (rect(118, 70, 358, 240), (255, 255, 255, 255)),
                 (polygon([(130, 228), (200, 140), (250, 200), (290, 160), (346, 228)]), grey), (circle(300, 110, 18), grey),
                 (thick_line(90, 290, 386, 40, 10), (254, 36, 84, 255))]
        png(os.path.join(ROOT, "nophoto@2x.png"), w, h, render(w, h, frame))
    jobs["photo picker"] = photo_picker
    # The crop screen and the multi-picture editor.
    def crop_and_rich():
        # The picker's close button ("cancel_muImage") is the photo picker job's.
        # The crop screen's hint above the visible area (200 x 28 points): a dark pill holding a
        # two-finger pinch mark and a caption line.
        w, h = 400, 56
        pill = any_of(rect(28, 0, w - 28, h), circle(28, 28, 28), circle(w - 28, 28, 28))
        pinch = any_of(thick_line(40, 38, 56, 18, 5), thick_line(72, 38, 56, 18, 5), circle(40, 40, 6), circle(72, 40, 6))
        caption = any_of(rect(96, 20, 360, 27), rect(96, 33, 300, 38))
        png(os.path.join(ROOT, "cropImagTips-568@2x.png"), w, h, render(w, h, [(pill, (0, 0, 0, 150)), (pinch, W), (caption, W)]))
        # A picture's delete button in the multi-picture editor (22 x 22 points).
        n = 44
        x = any_of(thick_line(14, 14, 30, 30, 4), thick_line(30, 14, 14, 30, 4))
        png(os.path.join(ROOT, "richimage_delete@2x.png"), n, n, render(n, n, [(circle(22, 22, 21), pink), (x, W)]))
        # The Add cell's picture (86 x 129 points, the cell's picture area): a light card with a
        # dashed frame and a plus.
        w, h = 172, 258
        inner = rect(8, 8, w - 8, h - 8)
        dashes = lambda x, y: (not inner(x, y)) and rect(2, 2, w - 2, h - 2)(x, y) and (int((x + y) / 12) % 2 == 0)
        plus = any_of(rect(82, 99, 90, 159), rect(56, 125, 116, 133))
        png(os.path.join(ROOT, "richimage_add@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), (244, 243, 247, 255)), (dashes, (200, 198, 206, 255)), (plus, (200, 198, 206, 255))]))
    jobs["crop and rich"] = crop_and_rich
    # The share page, the QR code panel, the share sheet and the cover title bar.
    def share():
        pink = (254, 36, 84, 255)
        def save(name, w, h, layers):
            png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))
        def rounded(x0, y0, x1, y1, r):
            return any_of(rect(x0 + r, y0, x1 - r, y1), rect(x0, y0 + r, x1, y1 - r), circle(x0 + r, y0 + r, r),
                          circle(x1 - r, y0 + r, r), circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))
        # The targets not chosen: the chosen ones' glyphs on grey.
        icon("wechat_btn_unable", GREY, wechat)
        icon("wechat friends_btn_unable", GREY, [lambda s: ring(47 * s, 47 * s, 14 * s, 24 * s)])
        icon("weibo_btn_unable", GREY, [lambda s: ellipse(44 * s, 54 * s, 24 * s, 16 * s), lambda s: ring(66 * s, 30 * s, 8 * s, 12 * s)])
        cross_at = lambda cx, cy, r, t: any_of(thick_line(cx - r, cy - r, cx + r, cy + r, t), thick_line(cx - r, cy + r, cx + r, cy - r, t))
        cross = lambda c, r, t: cross_at(c, c, r, t)
        # The sheet's close button (40 points): a white ring with a cross; grey while pressed.
        save("closed_btn_normal", 80, 80, [(ring(40, 40, 34, 38), W), (cross(40, 14, 5), W)])
        save("closed_btn_highlighted", 80, 80, [(ring(40, 40, 34, 38), GREY), (cross(40, 14, 5), GREY)])
        # The Weibo sign-in's close button (30 points): a dark disc with a white cross.
        save("close", 60, 60, [(circle(30, 30, 28), (40, 40, 40, 230)), (cross(30, 11, 5), W)])
        # The share page's back button (34 points): a white chevron pointing left on a faint disc.
        # The cover's upload badge (28 points): a pink disc with a white upward arrow.
        save("upload pic_btn", 56, 56, [(circle(28, 28, 27), pink), (any_of(thick_line(28, 15, 28, 41, 5), thick_line(28, 15, 18, 25, 5), thick_line(28, 15, 38, 25, 5)), W)])
        # The publish button's tick (18 points).
        save("finish_right", 36, 36, [(any_of(thick_line(5, 19, 14, 28, 4), thick_line(14, 28, 31, 9, 4)), W)])
        # The rows' signs (18 points): a hash for the topic, an eye for who may see the work.
        save("topic", 36, 36, [(any_of(thick_line(14, 4, 11, 32, 3), thick_line(25, 4, 22, 32, 3), rect(5, 11, 31, 14), rect(4, 22, 30, 25)), W)])
        save("public", 36, 36, [(ellipse(18, 18, 16, 9), W), (ellipse(18, 18, 13, 6.5), (0, 0, 0, 0)), (circle(18, 18, 5), W)])
        # The QR panel's buttons (200 x 39 points): save is pink with an arrow into a tray, close is
        # outlined with a cross; darker while pressed.
        arrow = any_of(thick_line(200, 14, 200, 50, 6), thick_line(200, 50, 186, 36, 6), thick_line(200, 50, 214, 36, 6),
                       rect(178, 58, 222, 63))
        save("save_normal", 400, 78, [(rounded(0, 0, 400, 78, 10), pink), (arrow, W)])
        save("save_hightlighted", 400, 78, [(rounded(0, 0, 400, 78, 10), (200, 20, 60, 255)), (arrow, W)])
        outline = lambda col: [(rounded(0, 0, 400, 78, 10), col), (rounded(3, 3, 397, 75, 8), (0, 0, 0, 255))]
        save("cancel_normal", 400, 78, outline(W) + [(cross_at(200, 39, 14, 5), W)])
        save("cancel_highlight", 400, 78, outline(GREY) + [(cross_at(200, 39, 14, 5), GREY)])
        # The cover title bar's done button (25 points): pink with a tick, grey when disabled.
        tick = any_of(thick_line(13, 26, 21, 34, 4.5), thick_line(21, 34, 37, 16, 4.5))
        save("theme edit finish_btn", 50, 50, [(circle(25, 25, 24), pink), (tick, W)])
        save("theme-edit-finish_disable", 50, 50, [(circle(25, 25, 24), GREY), (tick, W)])
    jobs["share"] = share

    for k, f in jobs.items():
        if not only or k in only:
            f()


if __name__ == "__main__":
    main()
