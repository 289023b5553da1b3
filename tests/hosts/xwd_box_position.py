#!/usr/bin/env python3
"""Finds the box that stands over an area of a window dump (xwd, ZPixmap at 32 bits a pixel): the
pixels that are neither what a reference dump (the same window at the same size, without the box)
shows there nor that under the light cover laid behind a modal box. A pixel counts as the box's
when one of its channels is more than 40 apart from both looks; the box's rows are the longest run of rows a tenth of whose pixels are the box's, its
columns the longest run of columns half of whose pixels in those rows are. Every second row and
column is read (the box is hundreds of pixels wide), so its edges are found to a pixel.
    xwd_box_position.py <dump> <x> <y> <width> <height> <reference dump>
prints "box <x> <y> <width> <height>" in the area's coordinates, or "no box"."""
import struct
import sys

CHANNEL_TOLERANCE = 40
# The cover paints white at alpha 64 over the editor.
COVER_ALPHA = 64
STEP = 2


def load(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, bits_per_pixel, bytes_per_line = fields[0], fields[2], fields[11], fields[12]
    width, height, ncolours = fields[4], fields[5], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit("unsupported dump: format %d, %d bits a pixel" % (pixmap_format, bits_per_pixel))
    return width, height, bytes_per_line, bytes(memoryview(data)[header_size + 12 * ncolours:])


COVERED = bytes(v + (255 - v) * COVER_ALPHA // 255 for v in range(256))


def apart(a, b, i):
    return max(abs(a[i + c] - b[i + c]) for c in range(3)) > CHANNEL_TOLERANCE


def longest_run(flags):
    best, start = (0, 0), None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            if i - start > best[1] - best[0]:
                best = (start, i)
            start = None
    return best


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    image_width, image_height, line, pixels = load(sys.argv[1])
    x, y, width, height = (int(v) for v in sys.argv[2:6])
    if x < 0 or y < 0 or x + width > image_width or y + height > image_height:
        sys.exit("area %d,%d %dx%d lies outside the %dx%d dump" % (x, y, width, height, image_width, image_height))

    reference = load(sys.argv[6])
    if reference[:2] != (image_width, image_height):
        sys.exit("the reference is %dx%d, the dump %dx%d" % (reference[0], reference[1], image_width, image_height))
    expected_line, expected = reference[2], reference[3]

    box = [[False] * width for _ in range(height)]
    for row in range(0, height, STEP):
        start = (y + row) * line + 4 * x
        shown = pixels[start:start + 4 * width]
        expected_start = (y + row) * expected_line + 4 * x
        plain = expected[expected_start:expected_start + 4 * width]
        covered = plain.translate(COVERED)
        if shown == plain or shown == covered:
            continue
        for column in range(0, width, STEP):
            i = 4 * column
            if apart(shown, plain, i) and apart(shown, covered, i):
                box[row][column] = True

    # Rows and columns are read every STEP pixels; a run of them reaches to the next one unread.
    sampled_rows = list(range(0, height, STEP))
    sampled_columns = list(range(0, width, STEP))
    first, last = longest_run([sum(box[r][c] for c in sampled_columns) * 10 >= len(sampled_columns) for r in sampled_rows])
    if last - first < 2:
        print("no box")
        return
    rows = sampled_rows[first:last]
    left, right = longest_run([sum(box[r][c] for r in rows) * 2 >= len(rows) for c in sampled_columns])
    if right - left < 2:
        print("no box")
        return
    top, bottom = rows[0], min(height, rows[-1] + STEP)
    left, right = sampled_columns[left], min(width, sampled_columns[right - 1] + STEP)
    print("box %d %d %d %d" % (left, top, right - left, bottom - top))

main()
