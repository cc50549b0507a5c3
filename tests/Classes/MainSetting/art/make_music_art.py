#!/usr/bin/env python3
"""Draws the music chooser's pictures into Resources/ with the UI kit's drawing helpers.

Run from the repository root: python3 tests/Classes/MainSetting/art/make_music_art.py
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "UIKit", "art"))
from make_art import ROOT, png, render, rect, circle, thick_line, polygon, ellipse  # noqa: E402

ACCENT = (250, 97, 67, 255)


def main():
    os.makedirs(ROOT, exist_ok=True)
    # The chosen row's tick ("selected02") is the sign-up screens' picture, drawn by their script.
    # A list row's background. The rows stretch it with caps of its whole size less one point, so
    # only its edges are ever drawn; it is clear, and the rows show their list's own colour.
    png(os.path.join(ROOT, "list_bg@2x.png"), 20, 20, render(20, 20, []))
    # A pressed row: light grey.
    png(os.path.join(ROOT, "profile_card_background_highlighted@2x.png"), 20, 20,
        render(20, 20, [(rect(0, 0, 20, 20), (226, 226, 230, 255)), (rect(0, 19, 20, 20), (208, 208, 212, 255))]))
    # The footer's banner to the outside music site: 320 x 100 points, a note on a soft band.
    w, h = 640, 200
    note = [(rect(0, 0, w, h), (240, 239, 245, 255)),
            (lambda x, y: 40 <= x <= w - 40 and 40 <= y <= h - 40, (255, 255, 255, 255)),
            (circle(120, 100, 34), ACCENT),
            (ellipse(110, 118, 12, 9), (255, 255, 255, 255)),
            (rect(116, 70, 121, 118), (255, 255, 255, 255)),
            (polygon([(121, 70), (138, 80), (121, 86)]), (255, 255, 255, 255)),
            (rect(190, 84, 560, 96), (200, 200, 206, 255)),
            (rect(190, 108, 470, 118), (222, 222, 228, 255)),
            (thick_line(560, 118, 578, 100, 5), ACCENT), (thick_line(578, 100, 560, 82, 5), ACCENT)]
    png(os.path.join(ROOT, "music link btn@2x.png"), w, h, render(w, h, note))


if __name__ == "__main__":
    main()
