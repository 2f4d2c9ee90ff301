#!/usr/bin/env python3
"""Draws the expand-button strips of the project tree: two square buttons side by side,
the collapsed one ("+") from x = 0, the expanded one ("-") from x = one image width. One
strip per display resolution, named after its bitmap id. Standard library only.

    python3 resources/tools/tree_buttons.py resources/images
"""
import sys

from led_strip import png

# bitmap id -> side of one button in pixels (96, 120, 144 dpi and any other resolution)
STRIPS = {138: 9, 268: 11, 269: 14, 270: 18}

BORDER = (145, 145, 145, 255)
FACE = (255, 255, 255, 255)
SIGN = (0, 0, 0, 255)


def button_pixel(x, y, size, expanded):
    if x == 0 or y == 0 or x == size - 1 or y == size - 1:
        return BORDER
    stroke = max(1, size // 9)
    c0 = (size - stroke) // 2
    inset = max(2, size // 4)
    in_span = inset <= x < size - inset and inset <= y < size - inset
    horizontal = in_span and c0 <= y < c0 + stroke
    vertical = in_span and c0 <= x < c0 + stroke
    if horizontal or (vertical and not expanded):
        return SIGN
    return FACE


def main(folder):
    for bitmap_id, size in STRIPS.items():
        rows = [[button_pixel(x % size, y, size, x >= size) for x in range(2 * size)] for y in range(size)]
        with open(f"{folder}/{bitmap_id}.png", "wb") as f:
            f.write(png(2 * size, size, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
