#!/usr/bin/env python3
"""Reads an X window dump (xwd, ZPixmap at 32 bits a pixel) and tells how one rectangle of it is
painted: the number of distinct colours, and the longest run of rows that are one colour from
end to end. A window area nobody painted is one or two colours; the product's panels are
thousands. The digest of the area's pixels tells whether it looks as it did in another dump.
Further rectangles may follow the first; each gets a line of its own, in order.
    xwd_area_colours.py <dump> <x> <y> <width> <height> [<x> <y> <width> <height> ...]
prints: colours=<n> flat_rows=<longest run> digest=<hex>"""
import hashlib
import struct
import sys


def area(pixels, bytes_per_line, x, y, width, height):
    colours = set()
    digest = hashlib.sha1()
    flat, longest = 0, 0
    for row in range(y, y + height):
        start = row * bytes_per_line + 4 * x
        values = pixels[start:start + 4 * width].cast("I")
        digest.update(values)
        row_colours = set(values)
        colours |= row_colours
        flat = flat + 1 if len(row_colours) == 1 else 0
        longest = max(longest, flat)
    return "colours=%d flat_rows=%d digest=%s" % (len(colours), longest, digest.hexdigest())


def main():
    path = sys.argv[1]
    numbers = [int(v) for v in sys.argv[2:]]
    if not numbers or len(numbers) % 4 != 0:
        sys.exit("give each area as x y width height")
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, bits_per_pixel, bytes_per_line = fields[0], fields[2], fields[11], fields[12]
    image_width, image_height, ncolours = fields[4], fields[5], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit("unsupported dump: format %d, %d bits a pixel" % (pixmap_format, bits_per_pixel))
    pixels = memoryview(data)[header_size + 12 * ncolours:]
    for i in range(0, len(numbers), 4):
        x, y, width, height = numbers[i:i + 4]
        if x < 0 or y < 0 or x + width > image_width or y + height > image_height:
            sys.exit("area %d,%d %dx%d lies outside the %dx%d dump" % (x, y, width, height, image_width, image_height))
        print(area(pixels, bytes_per_line, x, y, width, height))

main()
