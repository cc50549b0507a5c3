#!/usr/bin/env python3
"""Draws the pictures of search and the recommended people into Resources/, with the
shape helpers of the UI kit's own art script.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_topics.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, ring, rect, thick_line, any_of  # noqa: E402

W = (255, 255, 255, 255)
PALE = (200, 204, 206, 255)


def save(name, w, h, layers):
    png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))


def main():
    # Search found nothing (120 x 120 points): a pale magnifying glass whose lens is crossed out.
    save("search_nowork", 240, 240, [
        (ring(104, 100, 52, 64), PALE),
        (thick_line(150, 146, 196, 192, 22), PALE),
        (any_of(thick_line(82, 78, 126, 122, 10), thick_line(126, 78, 82, 122, 10)), PALE),
        (rect(40, 214, 200, 220), (230, 231, 233, 255)),
    ])
    # The follow button's "已关注" mark (10 x 10 points): a white tick.
    save("follower_btn", 20, 20, [(any_of(thick_line(2, 10, 8, 16, 2.6), thick_line(8, 16, 18, 4, 2.6)), W)])


if __name__ == "__main__":
    main()
