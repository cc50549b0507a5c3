#!/usr/bin/env python3
"""Draws the feedback conversation's pictures into Resources/: the two bubbles (the user's own, red
with its tail on the right; a reply, light gray with its tail on the left), the two avatar marks, the
bottom bar's background, the message field's background and the contact field's background.

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_feedback.py [name ...]
The bubbles are 81 pixels square at @2x: the stretchable picture keeps half of each side as its
caps, so the one pixel line in the middle is what stretches; the tail sits inside the top cap.
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, circle, rect, polygon, any_of  # noqa: E402

W = (255, 255, 255, 255)
RED = (254, 36, 84, 255)
GRAY = (226, 228, 231, 255)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def bubbles():
    n = 81
    # The body leaves 6 pixels on the tail's side; the tail points out at 26 pixels from the top.
    own = any_of(rounded(0, 0, n - 6, n, 16), polygon([(n - 7, 16), (n, 24), (n - 7, 34)]))
    png(os.path.join(ROOT, "chat_send_red_nor@2x.png"), n, n, render(n, n, [(own, RED)]))
    reply = any_of(rounded(6, 0, n, n, 16), polygon([(7, 16), (0, 24), (7, 34)]))
    png(os.path.join(ROOT, "chat_send_gray_nor@2x.png"), n, n, render(n, n, [(reply, GRAY)]))


def avatars():
    n = 40
    png(os.path.join(ROOT, "me@2x.png"), n, n, render(n, n, [(circle(20, 20, 19), RED), (circle(20, 15, 7), W), (rounded(8, 24, 32, 40, 10), W)]))
    png(os.path.join(ROOT, "other@2x.png"), n, n, render(n, n, [(circle(20, 20, 19), (120, 126, 132, 255)), (circle(20, 15, 7), W), (rounded(8, 24, 32, 40, 10), W)]))


def fields():
    # The bottom bar: near-white with a hairline on top.
    w, h = 640, 92
    png(os.path.join(ROOT, "textfield_bg@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), (248, 248, 249, 255)), (rect(0, 0, w, 1), (205, 206, 210, 255))]))
    # The message field: white, rounded, with a light border.
    w, h = 486, 64
    png(os.path.join(ROOT, "textfield@2x.png"), w, h, render(w, h, [(rounded(0, 0, w, h, 10), (210, 211, 215, 255)), (rounded(2, 2, w - 2, h - 2, 9), W)]))
    # The contact field: white with a hairline below.
    w, h = 640, 78
    png(os.path.join(ROOT, "content_bg@2x.png"), w, h, render(w, h, [(rect(0, 0, w, h), W), (rect(0, h - 1, w, h), (220, 221, 225, 255))]))


def main():
    jobs = {"bubbles": bubbles, "avatars": avatars, "fields": fields}
    only = set(sys.argv[1:])
    for name, job in jobs.items():
        if not only or name in only:
            job()
            print("drew", name)


if __name__ == "__main__":
    main()
