#!/usr/bin/env python3
"""Draws the own-work viewer's and the account screens' pictures into Resources/: the viewer's more
button (the player's dark round button with a white ring, its three dots standing upright where the
player's lie flat, so the owner's menu looks apart from the share menu) and the field background of
the password screen (white, a light grey hairline, rounded corners; stretched from its middle).

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_viewer.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import png, render, circle, ring, rect, any_of, ROOT  # noqa: E402

W = (255, 255, 255, 255)
DARK = (0, 0, 0, 90)


def more_work():
    n = 80
    dots = any_of(circle(40, 26, 4.5), circle(40, 40, 4.5), circle(40, 54, 4.5))
    png(os.path.join(ROOT, "more work_btn@2x.png"), n, n, render(n, n, [(circle(40, 40, 38), DARK), (ring(40, 40, 36, 38), W), (dots, W)]))


def rounded(x0, y0, x1, y1, r):
    return any_of(rect(x0 + r, y0, x1 - r, y1), rect(x0, y0 + r, x1, y1 - r), circle(x0 + r, y0 + r, r),
                  circle(x1 - r, y0 + r, r), circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def tips_back():
    n = 24
    line = (205, 205, 210, 255)
    png(os.path.join(ROOT, "tipsBack@2x.png"), n, n, render(n, n, [(rounded(0, 0, n, n, 6), line), (rounded(1.5, 1.5, n - 1.5, n - 1.5, 4.5), W)]))


JOBS = {"more work_btn": more_work, "tipsBack": tips_back}

if __name__ == "__main__":
    only = set(sys.argv[1:])
    for name, job in JOBS.items():
        if not only or name in only:
            job()
