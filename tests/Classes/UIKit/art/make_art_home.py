#!/usr/bin/env python3
"""Draws the Home tab's pictures into Resources/: the search button, the empty-feed picture, the
follow buttons' marks and the feed rows' like hearts.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_home.py [name ...]
"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, circle, ring, rect, polygon, thick_line, any_of, ellipse  # noqa: E402

ACCENT = (254, 36, 84, 255)
GREY = (160, 160, 160, 255)
PALE = (200, 204, 206, 255)
WHITE = (255, 255, 255, 255)


def heart(cx, cy, rx, ry):
    # y grows downwards in the picture: the lobes on top, the point below.
    return lambda x, y: ((x - cx) / rx) ** 2 + ((cy - y) / ry - math.sqrt(abs((x - cx) / rx)) * 0.8) ** 2 <= 1


def main():
    only = set(sys.argv[1:])
    jobs = {}
    # A magnifier, 20 x 20 points.
    jobs["search_btn_nor"] = lambda: png(os.path.join(ROOT, "search_btn_nor@2x.png"), 40, 40, render(40, 40, [
        (ring(17, 17, 10, 14), (61, 66, 69, 255)), (thick_line(27, 27, 36, 36, 5), (61, 66, 69, 255))]))
    # The follow mark: a plus in the accent, before "关注".
    jobs["follow_btn"] = lambda: png(os.path.join(ROOT, "follow_btn@2x.png"), 20, 20, render(20, 20, [
        (rect(8.5, 2, 11.5, 18), ACCENT), (rect(2, 8.5, 18, 11.5), ACCENT)]))
    # Mutual: two arrows crossing, white on the grey button.
    jobs["mutual follow_btn"] = lambda: png(os.path.join(ROOT, "mutual follow_btn@2x.png"), 20, 20, render(20, 20, [
        (thick_line(2, 7, 16, 7, 2.4), WHITE), (polygon([(13, 3), (18, 7), (13, 11)]), WHITE),
        (thick_line(4, 14, 18, 14, 2.4), WHITE), (polygon([(7, 10), (2, 14), (7, 18)]), WHITE)]))
    # The Small row's liked heart (the grey one is the kit's "likes_btn_nor").
    jobs["likes_btn_high"] = lambda: png(os.path.join(ROOT, "likes_btn_high@2x.png"), 26, 24, render(26, 24, [(heart(13, 11, 12, 11), ACCENT)]))
    # The Large row's like button: an outlined heart, filled when liked.
    def big_hearts():
        w, h = 44, 40
        outer, inner = heart(22, 18, 19, 17), heart(22, 18.5, 15, 13)
        png(os.path.join(ROOT, "likes_b_btn_nor@2x.png"), w, h, render(w, h, [(outer, GREY), (inner, WHITE)]))
        png(os.path.join(ROOT, "likes_b_btn_high@2x.png"), w, h, render(w, h, [(outer, ACCENT)]))
    jobs["likes_b_btn"] = big_hearts

    # The empty feed: a pale frame of three pictures with a dashed heart, 320 x 190 points.
    def no_follow_works():
        w, h = 640, 380
        layers = [
            (rect(170, 70, 470, 260), PALE), (rect(176, 76, 464, 254), WHITE),
            (rect(190, 90, 330, 240), (228, 230, 232, 255)),
            (rect(340, 90, 450, 160), (228, 230, 232, 255)), (rect(340, 170, 450, 240), (228, 230, 232, 255)),
            (polygon([(200, 230), (250, 160), (290, 210), (310, 190), (325, 230)]), PALE),
            (circle(300, 125, 14), PALE),
            (heart(395, 208, 22, 20), ACCENT), (heart(395, 209, 15, 13), WHITE),
            (rect(220, 300, 420, 306), PALE), (rect(260, 322, 380, 328), PALE),
        ]
        png(os.path.join(ROOT, "no_follow_works@2x.png"), w, h, render(w, h, layers))
    jobs["no_follow_works"] = no_follow_works

    for name, job in jobs.items():
        if not only or name in only:
            job()


if __name__ == "__main__":
    main()
