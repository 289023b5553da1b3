#!/usr/bin/env python3
"""Tells which of several reference window dumps (xwd, ZPixmap at 32 bits a pixel, of the same
window at the same size) one dump looks like within some areas. Text that JUCE repaints under
another clip comes out a shade apart on a few pixels, so a pixel counts as different only when
one of its channels is more than 40 apart, and an area looks like the reference's when at most
0.1 % of its pixels (and at least 12) differ so; a highlighted row, another name or another pattern
differs in hundreds of them.
    xwd_closest_look.py <dump> <x> <y> <width> <height> [...] -- <name>=<reference dump> [...]
prints the first name whose dump looks like the dump in every area, else "other"."""
import struct
import sys

CHANNEL_TOLERANCE = 40
AREA_FRACTION = 0.001
LEAST_ALLOWED = 12


def load(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, bits_per_pixel, bytes_per_line = fields[0], fields[2], fields[11], fields[12]
    width, height, ncolours = fields[4], fields[5], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit("unsupported dump: format %d, %d bits a pixel" % (pixmap_format, bits_per_pixel))
    return width, height, bytes_per_line, memoryview(data)[header_size + 12 * ncolours:]


def different_pixels(a, b, area, allowed):
    """How many pixels of the area differ, counted up to one past the allowance: past it the
    looks differ, however much more."""
    x, y, width, height = area
    (_, _, line_a, pixels_a), (_, _, line_b, pixels_b) = a, b
    count = 0
    for row in range(y, y + height):
        row_a = pixels_a[row * line_a + 4 * x:row * line_a + 4 * (x + width)]
        row_b = pixels_b[row * line_b + 4 * x:row * line_b + 4 * (x + width)]
        if row_a == row_b:
            continue
        bytes_a, bytes_b = row_a.tobytes(), row_b.tobytes()
        for i in range(0, 4 * width, 4):
            if bytes_a[i:i + 4] != bytes_b[i:i + 4] and max(abs(bytes_a[i + c] - bytes_b[i + c]) for c in range(3)) > CHANNEL_TOLERANCE:
                count += 1
                if count > allowed:
                    return count
    return count


def allowance(area):
    return max(LEAST_ALLOWED, AREA_FRACTION * area[2] * area[3])


def main():
    arguments = sys.argv[1:]
    if "--" not in arguments:
        sys.exit(__doc__)
    split = arguments.index("--")
    dump = load(arguments[0])
    numbers = [int(v) for v in arguments[1:split]]
    if not numbers or len(numbers) % 4 != 0:
        sys.exit("give each area as x y width height")
    areas = [numbers[i:i + 4] for i in range(0, len(numbers), 4)]
    for x, y, width, height in areas:
        if x < 0 or y < 0 or x + width > dump[0] or y + height > dump[1]:
            sys.exit("area %d,%d %dx%d lies outside the %dx%d dump" % (x, y, width, height, dump[0], dump[1]))
    for reference in arguments[split + 1:]:
        name, path = reference.split("=", 1)
        other = load(path)
        if other[:2] != dump[:2]:
            continue
        if all(different_pixels(dump, other, area, allowance(area)) <= allowance(area) for area in areas):
            print(name)
            return
    print("other")


main()
