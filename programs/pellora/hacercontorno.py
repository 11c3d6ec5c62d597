#!/usr/bin/env python3
"""Draws the outline of the Pellora panel window and writes it as contorno.txt.

    programs/pellora/hacercontorno.py [OUTPUT]

The window is 1007 x 845 pixels at 15 twips per pixel. Its visible area is a
crest: a shield with an arched top and bulging sides, a ribbon (the band)
across its lower end that sticks out on both sides, and a pointed tip below
the band. The table is the union of 420 rectangles, left, top, right, bottom,
right and bottom exclusive, in this order:

  1-230    vertical strips of the shield, from its top edge down to its
           lower edge: the central strip, then alternately the next strip
           left and right of it, outwards;
  231-265  the band: one rectangle for each row step of its slanting lower
           edge, from the band's top down to that step (those outside the
           shield first, ending with the right end, 235, and the left end,
           237);
  266-420  what the strips and the band leave of the tip, row by row
           downwards, each run of pixels one rectangle (one for two rows
           where consecutive rows match), the last being the tip's pixel.

Only the standard library; the output is the same on every run. The script
checks the measures the panel relies on before it writes anything.
"""

import math
import os
import sys

WIDTH, HEIGHT = 1007, 845
APEX = 499.0  # middle of the central strip, columns 490 to 507

# --- Top edge: two circular arcs meeting at the apex ----------------------
# Each arc is given by two points: how far from the apex (in columns) the
# edge has come down 1.5 rows, and how far down it is at the column where
# the side begins (204 on the left, 774 on the right). The central strip
# stands one row above the arcs.


def fit_arc(d1, y1, d2, y2):
    """Radius and offset of y = y0 + R - sqrt(R^2 - d^2) through both points."""
    lo, hi = 300.0, 5000.0
    for _ in range(200):
        r = (lo + hi) / 2
        if math.sqrt(r * r - d1 * d1) - math.sqrt(r * r - d2 * d2) > y2 - y1:
            lo = r
        else:
            hi = r
    r = (lo + hi) / 2
    return r, y1 - (r - math.sqrt(r * r - d1 * d1))


ARC_LEFT = fit_arc(45.3, 1.5, 294.5, 54.3)
ARC_RIGHT = fit_arc(36.72, 1.5, 275.5, 53.53)


def arch_row(c):
    """The top row of column c on the arch (never above row 27 off the centre)."""
    x = c + 0.5
    r, y0 = ARC_LEFT if x < APEX else ARC_RIGHT
    d = abs(x - APEX)
    return max(27, math.floor(26 + y0 + r - math.sqrt(r * r - d * d) + 0.5))


# Each arch strip is one row lower than the one inside it, but each side has
# 53 strips for more rows than that: at these rows the step takes two rows
# (the strip inside takes over the columns of the skipped row).
SKIPPED_LEFT = {62}
SKIPPED_RIGHT = {58, 77}

# --- Sides ---------------------------------------------------------------
# Each side is x = x0 +/- a * |y - yc|^q above and below its widest row,
# through the single edge column and one point near its end: the left one
# reaches column 142 only on rows 434 to 442 and meets the arch at column
# 201, row 82, and comes back to column 204 at row 646; the right one reaches
# column 838 on rows 404 to 468, meets the arch at column 780 and comes back
# to 777 at row 646. A pixel is inside where its centre is.


def side_curve(d1, v1, d2, v2):
    q = math.log(v2 / v1) / math.log(d2 / d1)
    return lambda dy: v1 * (abs(dy) / d1) ** q


LEFT_EDGE, LEFT_MID, LEFT_DEPTH = 142.5, 438.5, 0.05
LEFT_UP = side_curve(4.5, LEFT_DEPTH, LEFT_MID - 82.0, 201.5 - (LEFT_EDGE - LEFT_DEPTH))
LEFT_DOWN = side_curve(4.5, LEFT_DEPTH, 645.5 - LEFT_MID, 203.7 - (LEFT_EDGE - LEFT_DEPTH))
RIGHT_EDGE, RIGHT_MID, RIGHT_DEPTH = 838.5, 436.5, 0.9
RIGHT_UP = side_curve(32.5, RIGHT_DEPTH, RIGHT_MID - 82.5, RIGHT_EDGE + RIGHT_DEPTH - 780.6)
RIGHT_DOWN = side_curve(32.5, RIGHT_DEPTH, 645.5 - RIGHT_MID, RIGHT_EDGE + RIGHT_DEPTH - 778.2)


def left_side_x(y):
    dy = y - LEFT_MID
    return LEFT_EDGE - LEFT_DEPTH + (LEFT_UP(dy) if dy < 0 else LEFT_DOWN(dy))


def right_side_x(y):
    dy = y - RIGHT_MID
    return RIGHT_EDGE + RIGHT_DEPTH - (RIGHT_UP(dy) if dy < 0 else RIGHT_DOWN(dy))


def side_rows(inside):
    rows = [r for r in range(HEIGHT) if inside(r + 0.5)]
    return rows[0], rows[-1]


# --- Tip -----------------------------------------------------------------
# Two straight edges down to the pixel at column 477, row 840: 1.53 columns
# a row on the left, 1.78 on the right. Behind the band they go on up as the
# shield's lower edges.


def tip_first(r):
    return 477 - math.floor(1.53 * (840 - r) + 0.23)


def tip_last(r):
    return 477 + math.floor(1.78 * (840 - r) + 0.32)


def shield_bottom(c):
    """The last row of column c between the tip's edges."""
    for r in range(840, 599, -1):
        if tip_first(r) <= c <= tip_last(r):
            return r
    return -1


# --- Band ----------------------------------------------------------------
# Columns 183 to 827, from row 648 (646 on the right, where the shield is
# narrower) down to its lower edge: row 733 at both ends, slanting down
# towards the middle one row every 10.48 columns on the left (from column
# 211, row 736) and every 12.08 on the right (from column 799, row 736),
# after a few shorter steps at the ends.
BAND_LEFT, BAND_RIGHT = 183, 827
BAND_TOP_LEFT, BAND_TOP_RIGHT = 648, 646
SHIELD_LEFT, SHIELD_RIGHT = 205, 778  # the band's ends lie outside these


def band_bottom(c):
    if c < 499:
        if c < 193:
            return 733
        if c < 206:
            return 734
        if c < 211:
            return 735
        return 736 + math.floor((c - 211) / 10.48)
    if c >= 822:
        return 733
    if c >= 811:
        return 734
    if c >= 800:
        return 735
    return 736 + math.floor((799 - c) / 12.08)


def band_steps(columns, top):
    """One rectangle per step of the lower edge, from the band's end inwards,
    while the band reaches at least as low as the shield; a step that spans
    the shield's side is cut there."""
    steps = []
    for c in columns:
        if band_bottom(c) < shield_bottom(c):
            break
        if steps and steps[-1][2] == band_bottom(c):
            steps[-1][1] = c
        else:
            steps.append([c, c, band_bottom(c)])
    rects = []
    for a, b, row in steps:
        lo, hi = min(a, b), max(a, b) + 1
        for cut in (SHIELD_LEFT, SHIELD_RIGHT):
            if lo < cut < hi:
                rects.append((lo, top, cut, row + 1))
                lo = cut
        rects.append((lo, top, hi, row + 1))
    return rects


# --- The table -----------------------------------------------------------


def arch_strips(columns, skipped):
    runs = []
    for c in columns:
        row = arch_row(c)
        if runs and runs[-1][2] == row:
            runs[-1][1] = c
        elif runs and row in skipped:
            runs[-1][1] = c
        else:
            runs.append([c, c, row])
    strips = []
    for a, b, row in runs:
        lo, hi = min(a, b), max(a, b)
        strips.append((lo, row, hi + 1, min(shield_bottom(c) for c in range(lo, hi + 1)) + 1))
    return strips


def build():
    centre = (490, 26, 508, min(shield_bottom(c) for c in range(490, 508)) + 1)
    left = arch_strips(range(489, 203, -1), SKIPPED_LEFT)
    right = arch_strips(range(508, 778), SKIPPED_RIGHT)
    for c in range(203, 141, -1):
        top, bottom = side_rows(lambda y: left_side_x(y) <= c + 0.5)
        left.append((c, max(top, arch_row(c)), c + 1, bottom + 1))
    for c in range(778, 839):
        top, bottom = side_rows(lambda y: right_side_x(y) >= c + 0.5)
        right.append((c, max(top, arch_row(c)), c + 1, bottom + 1))
    strips = [centre]
    for i in range(len(left)):
        strips.append(left[i])
        if i < len(right):
            strips.append(right[i])

    band_l = band_steps(range(BAND_LEFT, 499), BAND_TOP_LEFT)
    band_r = band_steps(range(BAND_RIGHT, 499, -1), BAND_TOP_RIGHT)
    # The left end is one rectangle down to row 733 across all its columns.
    band_l[0] = (BAND_LEFT, BAND_TOP_LEFT, SHIELD_LEFT, 734)
    outside_r = [r for r in band_r if r[0] >= SHIELD_RIGHT][::-1]
    behind_r = [r for r in band_r if r[0] < SHIELD_RIGHT]
    outside_l = band_l[:2][::-1]
    behind_l = band_l[2:]
    band = outside_r + outside_l
    for i in range(max(len(behind_l), len(behind_r))):
        band += behind_l[i:i + 1] + behind_r[i:i + 1]

    covered = paint(strips + band)
    runs = []
    for r in range(734, 841):
        c = tip_first(r)
        while c <= tip_last(r):
            if covered[r][c]:
                c += 1
                continue
            start = c
            while c <= tip_last(r) and not covered[r][c]:
                c += 1
            for run in runs:
                if run[0] == start and run[2] == c and run[3] == r:
                    run[3] = r + 1
                    break
            else:
                runs.append([start, r, c, r + 1])
    return strips + band + [tuple(run) for run in runs]


def paint(rects):
    grid = [bytearray(WIDTH) for _ in range(HEIGHT)]
    for left, top, right, bottom in rects:
        for y in range(top, bottom):
            grid[y][left:right] = b"\x01" * (right - left)
    return grid


def check(table):
    """The measures the panel relies on; a failure names the first one broken."""
    assert len(table) == 420, len(table)
    told = {1: (490, 26, 508, 824), 2: (454, 27, 490, 826), 3: (508, 27, 536, 808),
            229: (838, 404, 839, 469), 230: (142, 434, 143, 443), 235: (822, 646, 828, 734),
            237: (183, 648, 205, 734), 419: (476, 839, 480, 840), 420: (477, 840, 478, 841)}
    for entry, rect in told.items():
        assert table[entry - 1] == rect, (entry, table[entry - 1])
    assert len(set(table)) == 420
    assert all(left < right and top < bottom for left, top, right, bottom in table)
    heights = [bottom - top for _, top, _, bottom in table[:230]]
    assert min(heights) == 9 and max(heights) == 799
    assert sum(1 for _, top, _, bottom in table[230:] if bottom - top == 1) == 153

    grid = paint(table)
    spans = {}
    for y in range(HEIGHT):
        xs = [x for x in range(WIDTH) if grid[y][x]]
        if xs:
            assert xs[-1] - xs[0] + 1 == len(xs), ("row with a gap", y)
            spans[y] = (xs[0], xs[-1])
    assert min(spans) == 26 and max(spans) == 840 and len(spans) == 815
    assert min(s[0] for s in spans.values()) == 142 and max(s[1] for s in spans.values()) == 838
    column = lambda x: [y for y in range(HEIGHT) if grid[y][x]]
    assert column(142) == list(range(434, 443)) and column(838) == list(range(404, 469))
    for y, span in ((26, (490, 507)), (646, (204, 827)), (736, (211, 799)), (748, (337, 654)),
                    (839, (476, 479)), (840, (477, 477))):
        assert spans[y] == span, (y, spans[y])
    for y in range(420, 461):
        assert spans[y][0] <= 143 and spans[y][1] == 838, ("widest rows", y)
    for y in range(640, 841):
        assert (spans[y][0] == 183) == (648 <= y <= 733), ("band's left end", y)
        assert (spans[y][1] == 827) == (646 <= y <= 733), ("band's right end", y)
    for c in list(range(201, 206)) + list(range(774, 780)):
        assert 80 <= column(c)[0] <= 82, ("arch's ends", c)
    assert not any(grid[y][x] for y in range(6, 129) for x in range(9, 145)), "browser's place"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "contorno.txt")
    table = build()
    check(table)
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("# Outline of the Pellora panel window, made by hacercontorno.py: 420 rectangles\n"
                "# \"left, top, right, bottom\" in pixels at 15 twips per pixel, window coordinates,\n"
                "# right and bottom exclusive. Their union is the window's visible area.\n")
        for rect in table:
            f.write("%d, %d, %d, %d\n" % rect)


if __name__ == "__main__":
    main()
