#!/usr/bin/env python3
"""Draws the work player's pictures into Resources/: the shade over the page, the heart (plain and
liked), the more and comment buttons, the default avatar and the comment row's answer button.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_player.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import png, render, circle, ring, ellipse, rect, polygon, thick_line, any_of, ROOT  # noqa: E402

W = (255, 255, 255, 255)
RED = (254, 36, 84, 255)
DARK = (0, 0, 0, 90)


def heart(cx, cy, r):
    """A heart whose lobes have radius r, centred on (cx, cy)."""
    lobe = 0.9 * r
    return any_of(circle(cx - lobe, cy - 0.35 * r, r), circle(cx + lobe, cy - 0.35 * r, r),
                  polygon([(cx - 1.85 * r, cy), (cx + 1.85 * r, cy), (cx, cy + 1.9 * r)]))


def shade():
    # The page shows through; the top and bottom darken so the overlay's white text stays legible.
    w, h = 160, 284
    px = []
    for y in range(h):
        t = y / (h - 1)
        if t < 0.22:
            a = round(120 * (1 - t / 0.22))
        elif t > 0.62:
            a = round(190 * ((t - 0.62) / 0.38))
        else:
            a = 0
        px += [0, 0, 0, a] * w
    png(os.path.join(ROOT, "preview_flow_back.png"), w, h, px)


def hearts():
    n = 63
    outline = lambda x, y: heart(31.5, 30, 9.5)(x, y) and not heart(31.5, 30.6, 7.2)(x, y)
    png(os.path.join(ROOT, "heart_nor@2x.png"), n, n, render(n, n, [(circle(31.5, 31.5, 30), DARK), (outline, W)]))
    png(os.path.join(ROOT, "heart_high@2x.png"), n, n, render(n, n, [(circle(31.5, 31.5, 30), W), (heart(31.5, 30, 9.5), RED)]))


def buttons():
    n = 80
    dots = any_of(circle(26, 40, 4.5), circle(40, 40, 4.5), circle(54, 40, 4.5))
    png(os.path.join(ROOT, "work share_btn_nor@2x.png"), n, n, render(n, n, [(circle(40, 40, 38), DARK), (ring(40, 40, 36, 38), W), (dots, W)]))
    bubble = any_of(ellipse(40, 37, 19, 14), polygon([(28, 45), (36, 49), (25, 58)]))
    inner = ellipse(40, 37, 15.5, 10.5)
    lines = any_of(rect(31, 33, 49, 35.5), rect(31, 39, 44, 41.5))
    png(os.path.join(ROOT, "message s_btn_nor@2x.png"), n, n,
        render(n, n, [(circle(40, 40, 38), DARK), (ring(40, 40, 36, 38), W), (bubble, W), (inner, (60, 60, 60, 255)), (lines, W)]))


def avatar():
    n = 76
    grey = (205, 207, 212, 255)
    person = any_of(circle(38, 29, 12), ellipse(38, 66, 23, 18))
    png(os.path.join(ROOT, "head_pic@2x.png"), n, n, render(n, n, [(circle(38, 38, 38), grey), (lambda x, y: person(x, y) and circle(38, 38, 38)(x, y), W)]))


def answer():
    n = 44
    grey = (150, 150, 150, 255)
    arrow = any_of(thick_line(12, 22, 22, 13, 3), thick_line(12, 22, 22, 31, 3), thick_line(13, 22, 28, 22, 3),
                   thick_line(28, 22, 33, 30, 3))
    png(os.path.join(ROOT, "answer_btn@2x.png"), n, n, render(n, n, [(arrow, grey)]))


JOBS = {"preview_flow_back": shade, "hearts": hearts, "buttons": buttons, "head_pic": avatar, "answer_btn": answer}

if __name__ == "__main__":
    only = set(sys.argv[1:])
    for name, job in JOBS.items():
        if not only or name in only:
            job()
