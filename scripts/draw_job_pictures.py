#!/usr/bin/env python3
"""Draws the pictures of the job-type dialog and of the quick-flip pages into
apps/brenvik/resources/img, in the style of draw_setup_pictures.py.

The dialogs show each picture at a third of its size (they hand the toolkit
the full, half and third sizes, so sharp screens get the larger ones): every
picture is drawn on a 120 by 90 grid, the size the dialogs lay out, three
times over."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_setup_pictures import CUT, EDGE, FRONT, MARK, TOP, Canvas, block  # noqa: E402

GRID_W, GRID_H = 120, 90
SHOWN = 3  # the dialogs' divisor
TOOL = (150, 160, 175, 255)
TOOL_EDGE = (70, 78, 90, 255)
CUT_FACE = (120, 170, 230, 255)


def canvas():
    c = Canvas(GRID_W * SHOWN, GRID_H * SHOWN)
    c.scale = SHOWN
    return c


def arrow_head(c, tip, back, width, color):
    (tx, ty), (bx, by) = tip, back
    dx, dy = tx - bx, ty - by
    length = max(math.hypot(dx, dy), 1e-9)
    ux, uy = dx / length, dy / length
    size = 2.2 * width + 2
    base = (tx - ux * size, ty - uy * size)
    c.polygon([tip, (base[0] - uy * size * 0.55, base[1] + ux * size * 0.55),
               (base[0] + uy * size * 0.55, base[1] - ux * size * 0.55)], color)
    return base


def arrow(c, a, b, width, color, both=False):
    """A line from a to b with a head at b (and at a when both)."""
    end = arrow_head(c, b, a, width, color)
    start = arrow_head(c, a, b, width, color) if both else a
    c.line(start, end, width, color)


def arc_arrow(c, cx, cy, r, start, end, width, color):
    """An arc about (cx, cy) from angle start to end (degrees, clockwise on
    the picture as y grows downwards) with its head at the end."""
    def at(angle):
        return cx + r * math.cos(math.radians(angle)), cy + r * math.sin(math.radians(angle))
    head = math.degrees((2.2 * width + 2) / r)
    stop = end - head * 0.8
    s = c.scale

    def inside(x, y):
        dx, dy = x / s - cx, y / s - cy
        if abs(math.hypot(dx, dy) - r) > width / 2:
            return False
        return start <= math.degrees(math.atan2(dy, dx)) <= stop
    c.fill(inside, color, ((cx - r - width) * s, (cy - r - width) * s, (cx + r + width) * s, (cy + r + width) * s))
    arrow_head(c, at(end), at(end - head), width, color)


def end_mill(c, x, tip_y, width, length, pointing_down=True):
    """A cutter drawn from the side: shank and flutes, its end at tip_y."""
    y0, y1 = (tip_y - length, tip_y) if pointing_down else (tip_y, tip_y + length)
    body = [(x - width / 2, y0), (x + width / 2, y0), (x + width / 2, y1), (x - width / 2, y1)]
    c.polygon(body, TOOL)
    flutes = length * 0.45
    fy0, fy1 = (y1 - flutes, y1) if pointing_down else (y0, y0 + flutes)
    for k in range(3):
        f = fy0 + (fy1 - fy0) * (k + 0.5) / 3
        c.line((x - width / 2, f + 1.5), (x + width / 2, f - 1.5), 0.8, TOOL_EDGE)
    c.outline(body, 0.8, TOOL_EDGE)


def part_on_top(c, top):
    """A raised dome on the block's top face, the part to be cut out of it."""
    (x0, y0), (x1, _), (x2, y2), (x3, _) = top
    cx, cy = (x0 + x1 + x2 + x3) / 4, (y0 + y2) / 2
    c.polygon([(cx - 18, cy + 3), (cx - 10, cy - 5), (cx + 2, cy - 8), (cx + 14, cy - 5), (cx + 20, cy + 3)],
              (240, 214, 172, 255))
    c.outline([(cx - 18, cy + 3), (cx - 10, cy - 5), (cx + 2, cy - 8), (cx + 14, cy - 5), (cx + 20, cy + 3)],
              0.8, EDGE)
    return cx, cy


def job_three_axis(path):
    # One setup: the cutter works the stock from the top only.
    c = canvas()
    top = block(c, 18, 50, 62, 24, 16, 22)
    cx, cy = part_on_top(c, top)
    end_mill(c, cx, cy - 9, 8, 30)
    arrow(c, (cx + 14, 8), (cx + 14, 26), 1.5, CUT)
    c.save(path)


def job_flip(path):
    # Two setups: from the top, then the stock is turned over and cut from below.
    c = canvas()
    top = block(c, 22, 40, 52, 20, 13, 18)
    cx, _ = part_on_top(c, top)
    end_mill(c, cx, 18, 7, 18)
    arrow(c, (cx + 11, 3), (cx + 11, 17), 1.4, CUT)
    end_mill(c, cx - 6, 66, 7, 18, pointing_down=False)
    arrow(c, (cx + 5, 87), (cx + 5, 73), 1.4, CUT)
    arc_arrow(c, 100, 46, 13, -80, 80, 1.8, MARK)
    c.save(path)


def job_quick_flip(path):
    # Turned over like the two-sided job, after the stock was squared up: its
    # top faced and its edges cut as references for the second setup.
    c = canvas()
    top = block(c, 22, 40, 52, 20, 13, 18)
    c.polygon(top, CUT_FACE)
    c.outline(top, 1.2, EDGE)
    for a, b in ((top[3], top[2]), (top[2], top[1])):
        c.line(a, b, 2.2, CUT)
    c.line((22, 40), (22, 60), 2.2, CUT)
    c.line((74, 40), (74, 60), 2.2, CUT)
    end_mill(c, 52, 26, 7, 20)
    arrow(c, (63, 8), (63, 24), 1.4, CUT)
    arc_arrow(c, 100, 46, 13, -80, 80, 1.8, MARK)
    c.save(path)


def front_stock(c, x0, y0, x1, y1):
    c.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], FRONT)
    c.outline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], 1.4, EDGE)


def z_offset(path):
    # From the front: how high above the stock's bottom the part sits.
    c = canvas()
    front_stock(c, 20, 18, 100, 78)
    part = [(34, 60), (34, 42), (48, 30), (72, 30), (86, 42), (86, 60)]
    c.polygon(part, TOP)
    c.outline(part, 1.2, EDGE)
    c.line((34, 60), (106, 60), 0.8, MARK)
    c.line((100, 78), (106, 78), 0.8, MARK)
    arrow(c, (108, 60), (108, 78), 1.4, MARK, both=True)
    c.save(path)


def face_depth(path):
    # From the front: the layer the facing pass takes off the stock's top.
    c = canvas()
    front_stock(c, 16, 34, 96, 80)
    c.polygon([(16, 34), (96, 34), (96, 42), (16, 42)], CUT_FACE)
    c.outline([(16, 34), (96, 34), (96, 42), (16, 42)], 1.0, CUT)
    end_mill(c, 56, 42, 10, 34)
    arrow(c, (40, 12), (72, 12), 1.2, CUT)
    c.line((96, 42), (108, 42), 0.8, MARK)
    c.line((96, 34), (108, 34), 0.8, MARK)
    arrow(c, (104, 22), (104, 34), 1.3, MARK)
    arrow(c, (104, 54), (104, 42), 1.3, MARK)
    c.save(path)


def edge_dimensions(path):
    # From above: the path around the stock's edges, the distance it removes
    # from each side, and from the front how deep the edges are cut.
    c = canvas()
    outer = [(10, 10), (80, 10), (80, 62), (10, 62)]
    c.polygon(outer, TOP)
    c.outline(outer, 1.4, EDGE)
    inner = [(18, 18), (72, 18), (72, 54), (18, 54)]
    c.polygon([(10, 10), (80, 10), (80, 18), (10, 18)], CUT_FACE)
    c.polygon([(10, 54), (80, 54), (80, 62), (10, 62)], CUT_FACE)
    c.polygon([(10, 18), (18, 18), (18, 54), (10, 54)], CUT_FACE)
    c.polygon([(72, 18), (80, 18), (80, 54), (72, 54)], CUT_FACE)
    c.outline(inner, 1.4, CUT)
    arrow(c, (4, 36), (18, 36), 1.2, MARK, both=False)
    c.line((18, 30), (18, 42), 0.8, MARK)
    # The front of the same stock, its cut band and depth.
    front_stock(c, 90, 20, 114, 62)
    c.polygon([(90, 20), (96, 20), (96, 36), (90, 36)], CUT_FACE)
    c.polygon([(108, 20), (114, 20), (114, 36), (108, 36)], CUT_FACE)
    c.line((90, 36), (86, 36), 0.8, MARK)
    arrow(c, (87, 20), (87, 36), 1.2, MARK, both=True)
    c.save(path)


def stock_box(path):
    # The stock block with its width, depth and thickness marked.
    c = canvas()
    x, y, w, h, depth, shear = 14, 40, 62, 26, 18, 24
    block(c, x, y, w, h, depth, shear)
    arrow(c, (x, y + h + 8), (x + w, y + h + 8), 1.2, MARK, both=True)
    c.line((x, y + h + 2), (x, y + h + 11), 0.8, MARK)
    c.line((x + w, y + h + 2), (x + w, y + h + 11), 0.8, MARK)
    arrow(c, (x + w + 6, y + h + 2), (x + w + shear + 6, y + h - depth + 2), 1.2, MARK, both=True)
    arrow(c, (x - 7, y), (x - 7, y + h), 1.2, MARK, both=True)
    c.line((x - 10, y), (x - 1, y), 0.8, MARK)
    c.line((x - 10, y + h), (x - 1, y + h), 0.8, MARK)
    c.save(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'apps', 'brenvik', 'resources', 'img')
    for name, draw in (('job-3.png', job_three_axis), ('job-flip.png', job_flip),
                       ('job-quick-flip.png', job_quick_flip), ('z_offset.png', z_offset),
                       ('face_depth.png', face_depth), ('edge_dimensions.png', edge_dimensions),
                       ('stock_box.png', stock_box)):
        draw(os.path.join(out, name))


if __name__ == '__main__':
    main()
