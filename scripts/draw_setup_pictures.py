#!/usr/bin/env python3
"""Draws the job-setup dialogs' pictures into apps/brenvik/resources/img.

Plain shapes rasterised here (no imaging library needed), so the pictures can
be redrawn whenever their geometry has to change. The program-zero picture's
corners, edge midpoints and centre lie under the dialog's nine marks."""
import os
import struct
import sys
import zlib

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.scale = 1.0
        self.px = [list(bg) for _ in range(w * h)]

    def _blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = (color[3] if len(color) > 3 else 255) / 255.0 * cover
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = round((color[i] * a + p[i] * da * (1 - a)) / oa)
        p[3] = round(oa * 255)

    def fill(self, inside, color, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(x1) + 2), min(self.h, int(y1) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            n += 1
                self._blend(x, y, color, n / (SS * SS))

    def polygon(self, pts, color):
        pts = [(x * self.scale, y * self.scale) for x, y in pts]

        def inside(px, py):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def circle(self, cx, cy, r, color):
        cx, cy, r = cx * self.scale, cy * self.scale, r * self.scale
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, color):
        cx, cy, r, width = cx * self.scale, cy * self.scale, r * self.scale, max(width * self.scale, 1.0)
        self.fill(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color,
                  (cx - r, cy - r, cx + r, cy + r))

    def line(self, a, b, width, color):
        # Scaled by polygon(); keep thin lines visible on small pictures.
        width = max(width, 1.0 / self.scale) if self.scale < 1 else width
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        length = max((dx * dx + dy * dy) ** 0.5, 1e-9)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], color)

    def outline(self, pts, width, color):
        for i in range(len(pts)):
            self.line(pts[i], pts[(i + 1) % len(pts)], width, color)

    def save(self, path):
        raw = b''.join(b'\0' + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


TOP = (226, 190, 140, 255)
FRONT = (190, 146, 98, 255)
SIDE = (165, 124, 82, 255)
EDGE = (90, 62, 40, 255)
MARK = (220, 30, 30, 255)
CUT = (40, 110, 200, 255)
REGION = (200, 0, 200, 255)
KEEPOUT = (220, 40, 40, 255)


def block(c, x, y, w, h, depth, shear):
    """An oblique block: front face at (x, y) w by h, top face going back by
    `depth` and left-to-right by `shear`. Returns the top face's corners."""
    top = [(x + shear, y - depth), (x + w + shear, y - depth), (x + w, y), (x, y)]
    side = [(x + w, y), (x + w + shear, y - depth), (x + w + shear, y - depth + h), (x + w, y + h)]
    front = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    c.polygon(top, TOP)
    c.polygon(side, SIDE)
    c.polygon(front, FRONT)
    for face in (top, side, front):
        c.outline(face, 1.2, EDGE)
    return top


def program_zero_xy(path):
    # The marks are 14 by 14 and drawn with their top-left corner at the
    # dialog's points; this 200 by 90 picture sits 15 pixels down in the
    # 200 by 120 panel, so a point (dx, dy) has its mark's centre on the
    # picture at (dx + 7, dy + 7): the face's corners, edge middles and centre.
    c = Canvas(200, 90)
    back_left, back_right = (70, 14), (190, 14)
    front_left, front_right = (10, 74), (130, 74)
    c.polygon([front_left, front_right, (130, 86), (10, 86)], FRONT)
    c.polygon([front_right, back_right, (190, 26), (130, 86)], SIDE)
    c.polygon([back_left, back_right, front_right, front_left], TOP)
    c.outline([back_left, back_right, front_right, front_left], 1.5, EDGE)
    c.outline([front_left, front_right, (130, 86), (10, 86)], 1.2, EDGE)
    c.outline([front_right, back_right, (190, 26), (130, 86)], 1.2, EDGE)
    c.save(path)


def radio(path, state):
    # The position picker's marks: free, chosen, and under the pointer.
    c = Canvas(14, 14)
    highlighted = state == 'highlighted'
    c.circle(7, 7, 6.5, (210, 228, 255, 255) if highlighted else (255, 255, 255, 255))
    c.ring(7, 7, 6.5, 1.3, (20, 90, 220, 255) if highlighted else (70, 70, 70, 255))
    if state == 'checked':
        c.circle(7, 7, 3.5, (20, 90, 220, 255))
    c.save(path)


def zero_button(path, where):
    c = Canvas(48, 48)
    block(c, 6, 20, 28, 20, 12, 10)
    y = {'top': 20, 'mid': 30, 'bottom': 40}[where]
    c.line((2, y), (40, y), 1.5, MARK)
    c.circle(6, y, 3.5, MARK)
    c.save(path)


def max_depth(path, level):
    # The stock seen from the front; the depth the job may cut drawn in blue.
    c = Canvas(150, 150)
    c.polygon([(20, 40), (130, 40), (130, 120), (20, 120)], FRONT)
    c.outline([(20, 40), (130, 40), (130, 120), (20, 120)], 3, EDGE)
    bottom = {'any': 95, 'mid': 80, 'bot': 120}[level]
    c.polygon([(45, 40), (105, 40), (105, bottom), (45, bottom)], (250, 250, 250, 255))
    c.line((75, 28), (75, bottom - 4), 5, CUT)
    c.polygon([(65, bottom - 14), (85, bottom - 14), (75, bottom)], CUT)
    c.line((10, bottom), (140, bottom), 3, MARK)
    c.save(path)


def region_button(path, shape, keep_out):
    # Drawn on a 96-pixel grid and shown 24 pixels wide on the dialog's small buttons.
    c = Canvas(24, 24)
    c.scale = 0.25
    c.polygon([(8, 8), (88, 8), (88, 88), (8, 88)], TOP)
    c.outline([(8, 8), (88, 8), (88, 88), (8, 88)], 2, EDGE)
    color = KEEPOUT if keep_out else REGION
    fill = color[:3] + (70,)
    if shape == 'rect_center':
        pts = [(24, 28), (72, 28), (72, 68), (24, 68)]
        c.polygon(pts, fill)
        c.outline(pts, 3, color)
        c.circle(48, 48, 4, color)
        c.circle(72, 68, 4, color)
    elif shape == 'rect_corners':
        pts = [(24, 28), (72, 28), (72, 68), (24, 68)]
        c.polygon(pts, fill)
        c.outline(pts, 3, color)
        c.circle(24, 28, 4, color)
        c.circle(72, 68, 4, color)
    elif shape == 'circle':
        c.circle(48, 48, 26, fill)
        c.ring(48, 48, 26, 3, color)
        c.circle(48, 48, 4, color)
        c.circle(74, 48, 4, color)
    else:
        pts = [(20, 70), (36, 22), (62, 34), (78, 62), (50, 76)]
        c.polygon(pts, fill)
        c.outline(pts, 3, color)
        for p in pts:
            c.circle(p[0], p[1], 4, color)
    if keep_out:
        c.line((14, 82), (82, 14), 4, KEEPOUT)
    c.save(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'apps', 'brenvik', 'resources', 'img')
    program_zero_xy(os.path.join(out, 'program_zero_xy.png'))
    for state in ('unchecked', 'checked', 'highlighted'):
        radio(os.path.join(out, 'rb_%s.png' % state), state)
    for where in ('top', 'mid', 'bottom'):
        zero_button(os.path.join(out, 'program_zero_%s.png' % where), where)
    max_depth(os.path.join(out, 'maxdepth.png'), 'any')
    max_depth(os.path.join(out, 'maxdepthmid.png'), 'mid')
    max_depth(os.path.join(out, 'maxdepthbot.png'), 'bot')
    for prefix, keep_out in (('region', False), ('exclude', True)):
        for shape, name in (('rect_center', 'rect_center_edge'), ('rect_corners', 'rect_edge_edge'),
                            ('circle', 'circle_center_edge'), ('polygon', 'polygon')):
            region_button(os.path.join(out, '%s_%s.png' % (prefix, name)), shape, keep_out)


if __name__ == '__main__':
    main()
