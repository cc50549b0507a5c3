#!/usr/bin/env python3
"""Draws the messages screens' own pictures into Resources/: the small heart a like's row shows in
place of a text ("mess_heart", 16.2 x 13.8 points) and the picture of the notifications-off screen
("nomessageright", 238.5 x 176 points: a phone whose bell is crossed out).

Run from the repository root: python3 tests/Classes/UIKit/art/make_art_messages.py
"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import ROOT, png, render, circle, ring, rect, polygon, thick_line, any_of, W  # noqa: E402

PINK = (254, 36, 84, 255)


def heart(cx, cy, s):
    # The classic implicit heart (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y up, scaled by s.
    def inside(x, y):
        u, v = (x - cx) / s, -(y - cy) / s
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def mess_heart():
    w, h = 32, 28
    png(os.path.join(ROOT, "mess_heart@2x.png"), w, h, render(w, h, [(heart(16, 12.5, 12.2), PINK)]))


def no_message():
    w, h = 477, 352
    grey = (220, 221, 226, 255)
    dark = (142, 145, 147, 255)
    layers = [
        # The phone.
        (rect(168, 20, 310, 332), dark),
        (rect(176, 46, 302, 296), (246, 246, 248, 255)),
        (circle(239, 314, 10), (246, 246, 248, 255)),
        (rect(222, 30, 256, 35), (246, 246, 248, 255)),
        # A bell on its screen.
        (any_of(circle(239, 150, 42), rect(197, 150, 281, 200)), grey),
        (rect(185, 196, 293, 208), grey),
        (circle(239, 220, 12), grey),
        (circle(239, 106, 7), grey),
        # Crossed out.
        (thick_line(186, 96, 292, 232, 12), PINK),
    ]
    png(os.path.join(ROOT, "nomessageright@2x.png"), w, h, render(w, h, layers))


def main():
    os.makedirs(ROOT, exist_ok=True)
    mess_heart()
    no_message()


if __name__ == "__main__":
    main()
