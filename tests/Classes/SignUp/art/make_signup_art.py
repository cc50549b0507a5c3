#!/usr/bin/env python3
"""Draws the pictures of the work settings and sign-up screens into Resources/ (ticks, marks, the
five sign-up button pictures, the video tip, arrows, the input form's buttons).

Run from the repository root: python3 tests/Classes/SignUp/art/make_signup_art.py
Uses the UI kit's drawing helpers (tests/Classes/UIKit/art/make_art.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "UIKit", "art"))
from make_art import ROOT, png, render, circle, rect, polygon, thick_line, any_of  # noqa: E402

ACCENT = (250, 97, 67, 255)
# The five button colours; the service's files of the same numbers use them too.
BUTTONS = [(250, 97, 67), (52, 152, 219), (46, 204, 113), (155, 89, 182), (241, 196, 15)]


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def write(name, w, h, layers, bg=(0, 0, 0, 0)):
    png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers, bg))


def main():
    # Tick of a single-choice settings row: 15 x 12 points.
    write("selected02", 30, 24, [(any_of(thick_line(3, 12, 11, 20, 3.2), thick_line(11, 20, 27, 4, 3.2)), ACCENT)])
    # Mark of the chosen sign-up button picture: 68 x 68 points, a frame and a round tick badge.
    frame = lambda x, y: (2 <= x < 134 and 2 <= y < 134) and not (8 <= x < 128 and 8 <= y < 128)
    write("selected", 136, 136, [
        (frame, ACCENT),
        (circle(112, 112, 20), ACCENT),
        (any_of(thick_line(102, 112, 109, 120, 4), thick_line(109, 120, 123, 103, 4)), (255, 255, 255, 255)),
    ])
    # The five sign-up button pictures, 62 x 62 points: a coloured round card with a white bar.
    for i, (r, g, b) in enumerate(BUTTONS):
        write("signup_btn_0%d" % (i + 1), 124, 124, [
            (rounded(0, 0, 124, 124, 18), (r, g, b, 255)),
            (rounded(22, 54, 102, 70, 8), (255, 255, 255, 255)),
        ])
    # The video tip: a card with a blue head and grey text lines (drawn large: it is zoomed to 288).
    layers = [
        (rounded(0, 0, 288, 288, 14), (255, 255, 255, 255)),
        (rounded(0, 0, 288, 64, 14), (0, 120, 215, 255)),
        (rect(0, 40, 288, 64), (0, 120, 215, 255)),
        (thick_line(26, 32, 180, 32, 10), (255, 255, 255, 255)),
    ]
    for k in range(5):
        y = 100 + 34 * k
        layers.append((thick_line(26, y, 262 - 40 * (k % 2), y, 8), (150, 150, 150, 255)))
    write("videoTips", 288, 288, layers, bg=(0, 0, 0, 0))
    # Arrows: 8 x 13 (right) and 12 x 7 (down).
    grey = (170, 170, 170, 255)
    write("arrow", 16, 26, [(any_of(thick_line(3, 3, 13, 13, 2.6), thick_line(13, 13, 3, 23, 2.6)), grey)])
    write("arrowDown", 24, 14, [(any_of(thick_line(2, 2, 12, 12, 2.4), thick_line(12, 12, 22, 2, 2.4)), grey)])
    # The applicant picture's stand-in: a grey head and shoulders.
    write("placeholder", 96, 96, [
        (rect(0, 0, 96, 96), (220, 220, 220, 255)),
        (circle(48, 38, 18), (170, 170, 170, 255)),
        (circle(48, 100, 34), (170, 170, 170, 255)),
    ])
    # The input form's field back and buttons.
    write("singup_textback", 40, 40, [
        (rounded(0, 0, 40, 40, 8), (255, 255, 255, 90)),
        (rounded(3, 3, 37, 37, 6), (40, 40, 40, 200)),
    ])
    for name, colour in (("cancel", (120, 120, 120, 255)), ("cancel_highlighted", (90, 90, 90, 255)),
                         ("save", ACCENT), ("save_highlighted", (200, 70, 50, 255)),
                         ("fixbtn_normal", ACCENT), ("fixbtn_highlighted", (200, 70, 50, 255))):
        write(name, 150, 68, [(rounded(0, 0, 150, 68, 12), colour)])


if __name__ == "__main__":
    main()
