#!/usr/bin/env python3
"""Draws the theme preview's pictures into Resources/: the strip's backdrop and the two tips.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_preview.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, rect, circle, polygon, thick_line, any_of, W  # noqa: E402


def save(name, w, h, layers):
    png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))


def main():
    # The strip's backdrop (stretched about its middle): a dark band fading in at the top.
    band = []
    for i in range(12):
        band.append((rect(0, i, 40, i + 1), (25, 26, 28, 20 + i * 15)))
    band.append((rect(0, 12, 40, 40), (25, 26, 28, 200)))
    save("attention_back", 40, 40, band)
    # The first tip (centred, 260 x 92 points): a photo stack and an arrow down to the strip.
    photo = lambda x0, y0: any_of(rect(x0, y0, x0 + 120, y0 + 90))
    save("theme_none_tip", 520, 184, [
        (photo(180, 10), (255, 255, 255, 90)), (photo(200, 24), (255, 255, 255, 160)),
        (rect(210, 34, 310, 104), (120, 170, 220, 255)), (polygon([(220, 104), (250, 66), (275, 90), (290, 74), (310, 104)]), (70, 130, 90, 255)),
        (circle(290, 50, 8), (255, 230, 120, 255)),
        (any_of(thick_line(260, 128, 260, 170, 6), thick_line(260, 172, 246, 156, 6), thick_line(260, 172, 274, 156, 6)), W)])
    # The second tip (centred, 200 x 16 points): a small pink pointer down to the chosen tile.
    save("theme_none_tip2", 400, 32, [(polygon([(188, 4), (212, 4), (200, 28)]), (254, 36, 84, 255))])


if __name__ == "__main__":
    main()
