#!/usr/bin/env python3
"""Draws the own-work viewer's more button into Resources/: the player's dark round button with a
white ring, its three dots standing upright (the player's own lie flat), so the menu of the owner's
actions looks apart from the share menu.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_viewer.py
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import png, render, circle, ring, any_of, ROOT  # noqa: E402

W = (255, 255, 255, 255)
DARK = (0, 0, 0, 90)


def more_work():
    n = 80
    dots = any_of(circle(40, 26, 4.5), circle(40, 40, 4.5), circle(40, 54, 4.5))
    png(os.path.join(ROOT, "more work_btn@2x.png"), n, n, render(n, n, [(circle(40, 40, 38), DARK), (ring(40, 40, 36, 38), W), (dots, W)]))


JOBS = {"more work_btn": more_work}

if __name__ == "__main__":
    only = set(sys.argv[1:])
    for name, job in JOBS.items():
        if not only or name in only:
            job()
