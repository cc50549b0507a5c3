#!/usr/bin/env python3
"""Draws the page sorter's close button ("format closed_btn") into Resources/.

Run from the repository root: python3 tests/Classes/EditSync/art/make_sorter_art.py
Uses the shape helpers of the UI kit's art script.
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "UIKit", "art"))
import make_art as art  # noqa: E402


def main():
    # 40 x 40 points at scale 2: a white ring and a white cross on a faint dark disc, so it reads on
    # any blurred backdrop.
    n = 80
    layers = [
        (art.circle(40, 40, 38), (0, 0, 0, 60)),
        (art.ring(40, 40, 34, 38), art.W),
        (art.any_of(art.thick_line(27, 27, 53, 53, 4), art.thick_line(53, 27, 27, 53, 4)), art.W),
    ]
    art.png(os.path.join(art.ROOT, "format closed_btn@2x.png"), n, n, art.render(n, n, layers))


if __name__ == "__main__":
    main()
