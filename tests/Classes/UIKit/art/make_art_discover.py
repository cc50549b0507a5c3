#!/usr/bin/env python3
"""Draws the discover page's own pictures into Resources/: the dark strip under a work tile's title
("hotwork_cell_back") and the small arrow of the header's "全部" buttons ("more_topic_right").

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_discover.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, polygon  # noqa: E402


def cell_back():
    # The tile stretches it with caps (top h - 1, left -1, bottom h, right 0): the picture is drawn
    # whole into each vertical half of the 60-point strip and stretched across. A vertically even
    # shade is the one look that survives that unchanged.
    w, h = 2, 120
    png(os.path.join(ROOT, "hotwork_cell_back@2x.png"), w, h, render(w, h, [(lambda x, y: True, (0, 0, 0, 110))]))


def more_arrow():
    # A thin chevron pointing right, in the grey of the button's title (142, 145, 147).
    w, h = 14, 22
    grey = (142, 145, 147, 255)
    chevron = polygon([(3, 2), (5.5, 2), (12, 11), (5.5, 20), (3, 20), (9.5, 11)])
    png(os.path.join(ROOT, "more_topic_right@2x.png"), w, h, render(w, h, [(chevron, grey)]))


def main():
    os.makedirs(ROOT, exist_ok=True)
    cell_back()
    more_arrow()


if __name__ == "__main__":
    main()
