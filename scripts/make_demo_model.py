#!/usr/bin/env python3
"""Writes apps/brenvik/src/DemoModel.inc: the part the program shows at its
first start, a binary STL as base64 text.

The part is 50 x 50 mm and 6 mm high, standing on the origin: a smooth bump on
an 8 x 11 grid of quads, four walls fanned down to their bottom edge and a
two-triangle bottom, 220 facets that close into a watertight solid.
"""
import base64
import math
import pathlib
import struct

SIZE = 50.0
HEIGHT = 6.0
NX, NY = 8, 11


def bump(x, y):
    return math.exp(-((x - SIZE / 2) ** 2 + (y - SIZE / 2) ** 2) / 250.0)


def grid():
    xs = [SIZE * i / NX for i in range(NX + 1)]
    ys = [SIZE * j / NY for j in range(NY + 1)]
    peak = max(bump(x, y) for x in xs for y in ys)
    low = min(bump(x, y) for x in xs for y in ys)
    # Edges at 2 mm, the highest vertex at exactly HEIGHT.
    def z(x, y):
        return 2.0 + (HEIGHT - 2.0) * (bump(x, y) - low) / (peak - low)
    return [[(x, y, z(x, y)) for y in ys] for x in xs]


def sub(a, b):
    return tuple(p - q for p, q in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def facing(tri, outward):
    """The triangle ordered so that its normal points along `outward`."""
    n = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]))
    if sum(p * q for p, q in zip(n, outward)) < 0:
        tri = (tri[0], tri[2], tri[1])
    return tri


def wall(bottom_a, bottom_b, tops, outward):
    """One side: the top edge's vertices from above bottom_a to above bottom_b."""
    tris = [facing((bottom_a, bottom_b, tops[0]), outward)]
    for k in range(len(tops) - 1):
        tris.append(facing((bottom_b, tops[k], tops[k + 1]), outward))
    return tris


def facets():
    g = grid()
    tris = []
    for i in range(NX):
        for j in range(NY):
            a, b, c, d = g[i][j], g[i + 1][j], g[i + 1][j + 1], g[i][j + 1]
            tris.append(facing((a, b, c), (0, 0, 1)))
            tris.append(facing((a, c, d), (0, 0, 1)))
    c00, c10, c11, c01 = (0.0, 0.0, 0.0), (SIZE, 0.0, 0.0), (SIZE, SIZE, 0.0), (0.0, SIZE, 0.0)
    tris += wall(c00, c10, [g[i][0] for i in range(NX + 1)], (0, -1, 0))
    tris += wall(c10, c11, [g[NX][j] for j in range(NY + 1)], (1, 0, 0))
    tris += wall(c11, c01, [g[i][NY] for i in range(NX, -1, -1)], (0, 1, 0))
    tris += wall(c01, c00, [g[0][j] for j in range(NY, -1, -1)], (-1, 0, 0))
    tris.append(facing((c00, c10, c11), (0, 0, -1)))
    tris.append(facing((c00, c11, c01), (0, 0, -1)))
    return tris


def stl(tris):
    out = bytearray(b"Brenvik demo part".ljust(80, b" "))
    out += struct.pack("<I", len(tris))
    for t in tris:
        n = cross(sub(t[1], t[0]), sub(t[2], t[0]))
        length = math.sqrt(sum(v * v for v in n))
        out += struct.pack("<3f", *(v / length for v in n))
        for p in t:
            out += struct.pack("<3f", *p)
        out += b"\0\0"
    return bytes(out)


def main():
    data = stl(facets())
    assert len(data) == 11084, len(data)
    text = base64.b64encode(data).decode("ascii")
    lines = [text[k:k + 100] for k in range(0, len(text), 100)]
    target = pathlib.Path(__file__).resolve().parent.parent / "apps/brenvik/src/DemoModel.inc"
    body = "// Made by scripts/make_demo_model.py; do not edit.\n" + "\n".join('"%s"' % line for line in lines) + "\n"
    target.write_text(body)
    print(f"{target}: {len(text)} base64 characters, {len(data)} bytes")


if __name__ == "__main__":
    main()
