#!/usr/bin/env python3
"""Writes the demo's fish path files (samples/demo/res/paths/N.bin).

A path file is a list of points, one per 16 ms of travel, each three little-endian 32-bit floats:
x, y (design coordinates of a 960 x 640 screen) and the heading in degrees. The file's number is the
path id a script places fish with.
"""
import math
import os
import struct

STEP_MS = 16
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "demo", "res", "paths")


def wave(t):  # left to right along a sine wave
    return -60 + 1080 * t, 320 + 140 * math.sin(t * 2 * math.pi * 1.5)


def arc(t):  # right to left over the top, on a half circle
    a = math.pi * t
    return 480 + 560 * math.cos(a), 140 + 420 * math.sin(a)


def diagonal(t):  # bottom left to top right, swaying a little
    return -60 + 1080 * t + 40 * math.sin(t * 12), -60 + 760 * t


def write(number, curve, seconds):
    count = int(seconds * 1000 / STEP_MS)
    points = [curve(i / (count - 1)) for i in range(count)]
    with open(os.path.join(OUT, "%d.bin" % number), "wb") as f:
        for i, (x, y) in enumerate(points):
            nx, ny = points[min(i + 1, count - 1)] if i + 1 < count else (2 * x - points[i - 1][0], 2 * y - points[i - 1][1])
            heading = math.degrees(math.atan2(ny - y, nx - x))
            f.write(struct.pack("<fff", x, y, heading))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write(1, wave, 6)
    write(2, arc, 5)
    write(3, diagonal, 7)
