#!/usr/bin/env python3
"""Draws the status-lamp strips of the LED buttons: two round lamps side by side, the
unlit lamp from x = 0, the lit lamp from x = one image width. One strip per display
resolution, named after its bitmap id: the connection lamps (130 and its variants) and the
lamps of the acceleration device's axes (133 and its variants). Standard library only.

    python3 resources/tools/led_strip.py resources/images
"""
import math
import sys

from pngfile import png

# bitmap id -> width of one lamp in pixels (96, 120, 144 dpi and any other resolution)
STRIPS = {130: 16, 275: 20, 276: 24, 277: 32,
          133: 16, 280: 20, 279: 24, 281: 32}

OFF = (96, 104, 96)     # unlit: dark grey-green
ON = (40, 200, 40)      # lit: green
RIM = (48, 48, 48)


def lamp_pixel(x, y, size, colour):
    c = (size - 1) / 2.0
    r = size / 2.0 - 1.0
    d = math.hypot(x - c, y - c)
    if d > r + 0.5:
        return (0, 0, 0, 0)
    alpha = 255 if d <= r - 0.5 else int(255 * (r + 0.5 - d))
    if d > r - max(1.0, size / 16.0):
        rgb = RIM
    else:
        # a highlight towards the upper left
        hl = max(0.0, 1.0 - math.hypot(x - c * 0.7, y - c * 0.7) / (r * 0.9))
        rgb = tuple(min(255, int(v + (255 - v) * 0.6 * hl)) for v in colour)
    return rgb + (alpha,)


def main(folder):
    for bitmap_id, size in STRIPS.items():
        rows = [[lamp_pixel(x % size, y, size, OFF if x < size else ON) for x in range(2 * size)]
                for y in range(size)]
        with open(f"{folder}/{bitmap_id}.png", "wb") as f:
            f.write(png(2 * size, size, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
