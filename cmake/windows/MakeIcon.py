# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Writes the icon of the Windows programs, brellix.ico: a blue disc with the three white axes of
a force/torque sensor (X, Y, and Z seen end on), at 16, 32 and 48 pixels, 32-bit colour with
alpha. Run by cmake/Windows.cmake at configure time:

    python3 MakeIcon.py OUTPUT.ico
"""

import math
import struct
import sys

BLUE = (0x1F, 0x4E, 0x8C)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(distance, half_width):
    """How much of a pixel a shape covers whose edge is `distance` from the pixel's centre."""
    return max(0.0, min(1.0, half_width - distance + 0.5))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def pixel(size, x, y):
    """(r, g, b, a) of the pixel at column x, row y (row 0 at the top)."""
    c = (size - 1) / 2
    px, py = x - c, y - c
    radius = size * 0.47
    disc = coverage(math.hypot(px, py) - radius, 0)
    if disc == 0:
        return (0, 0, 0, 0)
    line = max(0.6, size / 20)
    reach = size * 0.30
    axes = max(
        coverage(segment_distance(px, py, -reach, reach * 0.45, reach, reach * 0.45), line),
        coverage(segment_distance(px, py, -reach * 0.55, reach * 0.95, reach * 0.55, -reach * 0.2),
                 line),
        coverage(segment_distance(px, py, 0, reach * 0.45, 0, -reach), line),
    )
    r, g, b = (round(BLUE[i] + (WHITE[i] - BLUE[i]) * axes) for i in range(3))
    return (r, g, b, round(255 * disc))


def image(size):
    """The icon's image of one size: a BITMAPINFOHEADER, the BGRA rows bottom up, the mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            rows += bytes((b, g, r, a))
    # The AND mask is unused with alpha, but must be there: one bit per pixel, rows of 32 bits.
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + bytes(rows) + mask


def main():
    sizes = (16, 32, 48)
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as file:
        file.write(out + b"".join(images))


if __name__ == "__main__":
    main()
