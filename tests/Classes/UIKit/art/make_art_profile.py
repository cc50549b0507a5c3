#!/usr/bin/env python3
"""Draws the pictures of the profile page (bar buttons, empty state, the work row's and the draft
tile's buttons, the visibility marks) into Resources/, with the shape helpers of the UI kit's own
art script.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_profile.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, ring, rect, circle, polygon, thick_line, any_of  # noqa: E402

W = (255, 255, 255, 255)
INK = (25, 26, 27, 255)
GREY = (120, 120, 120, 255)
PALE = (200, 204, 206, 255)
RED = (254, 36, 84, 255)


def save(name, w, h, layers):
    png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))


def pencil(x0, y0, x1, y1, t):
    return any_of(thick_line(x0, y0, x1, y1, t), polygon([(x0 - t, y0 + t * 0.2), (x0 - t * 1.4, y0 + t * 1.4), (x0 - t * 0.2, y0 + t)]))


def main():
    # Settings (20 x 20 points): a gear, a ring with six teeth.
    teeth = [thick_line(20 + 15 * c, 20 + 15 * s, 20 + 19 * c, 20 + 19 * s, 6)
             for c, s in ((1, 0), (0.5, 0.866), (-0.5, 0.866), (-1, 0), (-0.5, -0.866), (0.5, -0.866))]
    save("main_settings_btn", 40, 40, [(any_of(ring(20, 20, 6, 15), *teeth), INK)])
    # Messages (22 x 19 points): an envelope outline with its flap.
    save("message_btn_nor", 44, 38, [(any_of(
        rect(2, 4, 42, 7), rect(2, 32, 42, 35), rect(2, 4, 5, 35), rect(39, 4, 42, 35),
        thick_line(4, 6, 22, 22, 3), thick_line(22, 22, 40, 6, 3)), INK)])
    # The create tip (320 x 18 points): a pale bubble with a line of dots for the words.
    save("tip_creatWork", 640, 36, [
        (rect(220, 2, 420, 34), (236, 236, 240, 255)),
        (any_of(*[circle(250 + 20 * i, 18, 4) for i in range(8)]), GREY),
    ])
    # Its arrow (320 x 37 points): pointing down to the create button.
    save("tip_creatWork_arrow", 640, 74, [(any_of(thick_line(320, 4, 320, 56, 5), polygon([(300, 50), (340, 50), (320, 72)])), PALE)])
    # No works (320 x 130 points): an empty picture frame with a mountain.
    save("no_works", 640, 260, [
        (any_of(rect(240, 40, 400, 46), rect(240, 200, 400, 206), rect(240, 40, 246, 206), rect(394, 40, 400, 206)), PALE),
        (polygon([(256, 194), (310, 110), (350, 170), (370, 140), (388, 194)]), PALE),
        (circle(360, 82, 14), PALE),
    ])
    # The work row's more button (55 x 55 points): three dots.
    save("mine_more_btn", 110, 110, [(any_of(circle(39, 55, 5), circle(55, 55, 5), circle(71, 55, 5)), GREY)])
    # The overlay's buttons (37 x 37 points): round, an icon in the middle.
    save("mine_edit_btn", 74, 74, [(circle(37, 37, 36), INK), (pencil(28, 46, 50, 24, 5), W)])
    save("mine_privacy_btn", 74, 74, [(circle(37, 37, 36), INK), (any_of(rect(25, 36, 49, 54), ring(37, 34, 6, 10)), W),
                                       (rect(25, 30, 49, 36), INK), (rect(25, 36, 49, 54), W)])
    save("mine_delete_btn", 74, 74, [(circle(37, 37, 36), RED), (any_of(rect(24, 24, 50, 28), rect(33, 19, 41, 24), rect(27, 30, 47, 54)), W)])
    # The draft's edit cover (a pencil in a ring, 60 x 60 points), drawn over its dark cover.
    save("edit_draft_btn", 120, 120, [(ring(60, 60, 40, 45), W), (pencil(48, 74, 76, 46, 7), W)])
    # Visibility marks (25 x 19 points): a tag, a lock for "only me", two heads for friends.
    save("only_self", 50, 38, [(rect(0, 0, 50, 38), (0, 0, 0, 150)), (any_of(rect(16, 18, 34, 32), ring(25, 16, 4, 7)), W), (rect(16, 12, 34, 18), (0, 0, 0, 150)), (rect(16, 18, 34, 32), W)])
    save("only_friends", 50, 38, [(rect(0, 0, 50, 38), (0, 0, 0, 150)), (any_of(circle(18, 14, 5), circle(32, 14, 5), rect(10, 22, 26, 32), rect(24, 22, 40, 32)), W)])


if __name__ == "__main__":
    main()
