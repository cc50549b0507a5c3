#!/usr/bin/env python3
"""Draws the pictures of the preview, the visibility screens, the page-effect bar and the viewer
into Resources/, with the shape helpers of the UI kit's own art script.

Run from the repository root: python3 tests/Classes/Preview/art/make_preview_art.py
"""
import os, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "UIKit", "art"))
from make_art import ROOT, png, render, circle, ring, rect, polygon, thick_line, any_of  # noqa: E402

W = (255, 255, 255, 255)
PINK = (254, 36, 84, 255)


def save(name, w, h, layers):
    png(os.path.join(ROOT, name + "@2x.png"), w, h, render(w, h, layers))


def main():
    # The option row's tick (12 x 12 points): a pink disc with a white check.
    save("select_btn", 24, 24, [(circle(12, 12, 11.5), PINK), (any_of(thick_line(6, 12.5, 10.5, 17, 2.6), thick_line(10.5, 17, 18, 8, 2.6)), W)])
    # The viewer's floating back arrow (34 x 34 points): a white chevron on a dark disc.
    save("back_btn_white", 68, 68, [(circle(34, 34, 33), (0, 0, 0, 110)), (any_of(thick_line(40, 20, 27, 34, 5), thick_line(27, 34, 40, 48, 5)), W)])
    # The page-effect bar's ends (64 x 64 points): a cross and a check in white.
    save("cancel animate_btn", 128, 128, [(any_of(thick_line(48, 48, 80, 80, 5), thick_line(80, 48, 48, 80, 5)), W)])
    save("confirm animate_btn", 128, 128, [(any_of(thick_line(44, 66, 58, 80, 5), thick_line(58, 80, 86, 48, 5)), PINK)])
    # "返回编辑"'s arrow: a white chevron pointing left.
    save("previous_btn", 16, 28, [(any_of(thick_line(13, 3, 3, 14, 3.4), thick_line(3, 14, 13, 25, 3.4)), W)])
    # The preview's music button (33 x 33 points): a note on a dark disc, and its tip bubble.
    note = any_of(circle(26, 45, 7), rect(30, 16, 34, 45), polygon([(30, 16), (46, 22), (46, 28), (30, 24)]))
    save("music edit_btn", 66, 66, [(circle(33, 33, 32), (0, 0, 0, 120)), (ring(33, 33, 29, 32), W), (note, W)])
    tip = any_of(rect(0, 4, 84, 30), polygon([(84, 10), (93, 17), (84, 24)]))
    text = any_of(*[rect(10 + i * 14, 13, 18 + i * 14, 21) for i in range(5)])
    save("musicedit_tip", 93, 34, [(tip, PINK), (text, W)])


def tones():
    # The test tones the preview plays: one second of 440 Hz as MP3, of 660 Hz as AAC in M4A.
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    os.makedirs(data, exist_ok=True)
    for name, freq, codec in (("tone.mp3", 440, ["-b:a", "32k"]), ("tone.m4a", 660, ["-c:a", "aac", "-b:a", "32k"])):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=%d:duration=1" % freq,
                        "-ac", "1", "-ar", "22050"] + codec + ["-y", os.path.join(data, name)], check=True)


if __name__ == "__main__":
    main()
    tones()
