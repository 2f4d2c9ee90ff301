#!/usr/bin/env python3
"""Draws the verdict pictures of the inspection report: a green disc with a white check mark
(passed) and a red disc with a white cross (failed), 64 x 64 pixels with transparent corners.
Standard library only.

    python3 resources/tools/verdict_pictures.py resources/images
"""
import math
import sys

from pngfile import png

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges
PASSED = (34, 150, 52)
FAILED = (237, 28, 36)
WHITE = (255, 255, 255)
CHECK = [(0.27, 0.52), (0.43, 0.68), (0.74, 0.34)]
CROSS = [[(0.32, 0.32), (0.68, 0.68)], [(0.68, 0.32), (0.32, 0.68)]]
STROKE = 0.075  # half the width of a stroke, in picture widths


def segment_distance(p, a, b):
    ax, ay = a
    bx, by = b
    px, py = p
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def sample(u, v, colour, strokes):
    if math.hypot(u - 0.5, v - 0.5) > 0.48:
        return None
    for line in strokes:
        for a, b in zip(line, line[1:]):
            if segment_distance((u, v), a, b) <= STROKE:
                return WHITE
    return colour


def pixel(x, y, colour, strokes):
    rgb = [0, 0, 0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = sample((x + (sx + 0.5) / SAMPLES) / SIZE, (y + (sy + 0.5) / SAMPLES) / SIZE, colour, strokes)
            if c is not None:
                covered += 1
                rgb = [r + v for r, v in zip(rgb, c)]
    if covered == 0:
        return (0, 0, 0, 0)
    return tuple(int(v / covered) for v in rgb) + (int(255 * covered / SAMPLES ** 2),)


def main(folder):
    for name, colour, strokes in (("verdict_passed", PASSED, [CHECK]), ("verdict_failed", FAILED, CROSS)):
        rows = [[pixel(x, y, colour, strokes) for x in range(SIZE)] for y in range(SIZE)]
        with open(f"{folder}/{name}.png", "wb") as f:
            f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
