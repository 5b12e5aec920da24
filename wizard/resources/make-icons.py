#!/usr/bin/env python3
"""Draws Brenlow's icons and writes them as .ico files (BMP images: 32-bit with alpha, and 8-bit with a
palette where the program icon needs one). Run it from anywhere; the files land in icons/ beside it."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per axis, for smooth edges


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def render(width, height, layers):
    """layers: (shape, colour) pairs in unit coordinates (x in 0..width/height ratio, y in 0..1), the
    last on top; colour is (r, g, b, a) or a function of (x, y) giving one. Returns rows of RGBA tuples."""
    scale = float(height)
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / scale
                    y = (py + (sy + 0.5) / SAMPLES) / scale
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            c = colour(x, y) if callable(colour) else colour
                            a = c[3] / 255.0
                            acc[0] += c[0] * a
                            acc[1] += c[1] * a
                            acc[2] += c[2] * a
                            acc[3] += a
                            break
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                colour = tuple(int(round(acc[i] / acc[3])) for i in range(3))
            else:
                colour = (0, 0, 0)
            row.append(colour + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def disc_colour(cx, cy):
    # Silver with a faint sheen that turns around the centre, as a written disc shows.
    def colour(x, y):
        angle = math.atan2(y - cy, x - cx)
        sheen = 0.5 + 0.5 * math.cos(2 * angle)
        base = 175 + int(60 * sheen)
        return (base - 10, base, min(255, base + 20), 255)
    return colour


def disc_layers(cx, cy, r):
    return [
        (circle(cx, cy, r), (90, 100, 115, 255)),
        (circle(cx, cy, r * 0.94), disc_colour(cx, cy)),
        (circle(cx, cy, r * 0.30), (215, 222, 230, 255)),
        (circle(cx, cy, r * 0.16), (90, 100, 115, 255)),
        (circle(cx, cy, r * 0.12), (0, 0, 0, 0)),
    ]


def badge_layers(cx, cy, r, fill, mark):
    return [(circle(cx, cy, r), (40, 40, 40, 255)), (circle(cx, cy, r * 0.9), fill)] + mark


def arrow_up(cx, cy, size, colour):
    return [
        (polygon([(cx, cy - size), (cx + size * 0.8, cy), (cx - size * 0.8, cy)]), colour),
        (rect(cx - size * 0.3, cy - 0.01, cx + size * 0.3, cy + size * 0.9), colour),
    ]


def app_icon(size):
    layers = disc_layers(0.45, 0.45, 0.42)
    badge = badge_layers(0.75, 0.75, 0.23, (30, 140, 60, 255), arrow_up(0.75, 0.76, 0.13, (255, 255, 255, 255)))
    # The transparent hole must stay a hole under nothing else, so the disc's hole layer is drawn last
    # among the disc layers and the badge sits on top of everything.
    return render(size, size, layers + badge)


def function_icon():
    # 60 x 40: the recovery drive, an arrow, and a disc.
    width, height = 60, 40
    h = 1.0
    layers = [
        (rect(0.05, 0.30, 0.55, 0.75), (70, 75, 85, 255)),
        (rect(0.08, 0.33, 0.52, 0.72), (160, 168, 180, 255)),
        (rect(0.12, 0.60, 0.22, 0.66), (40, 200, 90, 255)),
        (segment(0.62, 0.52, 0.82, 0.52, 0.05), (30, 90, 200, 255)),
        (polygon([(0.80, 0.38), (0.95, 0.52), (0.80, 0.66)]), (30, 90, 200, 255)),
    ] + disc_layers(1.10, 0.50, 0.38 * h)
    return render(width, height, layers)


def result_icon(kind):
    white = (255, 255, 255, 255)
    if kind == "success":
        fill = (30, 150, 60, 255)
        mark = [(segment(0.28, 0.52, 0.44, 0.68, 0.065), white), (segment(0.44, 0.68, 0.74, 0.34, 0.065), white)]
    elif kind == "failure":
        fill = (200, 35, 35, 255)
        mark = [(segment(0.32, 0.32, 0.68, 0.68, 0.07), white), (segment(0.68, 0.32, 0.32, 0.68, 0.07), white)]
    else:
        fill = (230, 150, 20, 255)
        mark = [(rect(0.26, 0.43, 0.74, 0.57), white)]
    return render(48, 48, badge_layers(0.5, 0.5, 0.46, fill, mark))


def and_mask(rows):
    width = len(rows[0])
    stride = ((width + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        data += bytes(bits)
    return data


def bmp32(rows):
    width, height = len(rows[0]), len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    return header + pixels + and_mask(rows)


def palette_256():
    # The 6x6x6 colour cube plus a grey ramp: enough for these flat drawings.
    colours = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    colours += [(int(i * 255 / 39),) * 3 for i in range(40)]
    return colours[:256]


def bmp8(rows):
    width, height = len(rows[0]), len(rows)
    palette = palette_256()
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    stride = (width + 3) // 4 * 4
    data = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                continue
            line[x] = min(range(len(palette)),
                          key=lambda i: sum((palette[i][k] - p[k]) ** 2 for k in range(3)))
        data += bytes(line)
    return header + pal + data + and_mask(rows)


def write_ico(name, images):
    """images: (width, height, colour count for the directory, bits per pixel, image bytes)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for width, height, colours, bpp, blob in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(os.path.join(HERE, "icons", name), "wb") as out:
        out.write(directory + entries + blobs)


def main():
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    app = []
    for size in (16, 32, 48):
        rows = app_icon(size)
        app.append((size, size, 0, 8, bmp8(rows)))
        app.append((size, size, 0, 32, bmp32(rows)))
    for size in (128, 256):
        app.append((size, size, 0, 32, bmp32(app_icon(size))))
    write_ico("app.ico", app)
    write_ico("function.ico", [(60, 40, 0, 32, bmp32(function_icon()))])
    for kind in ("success", "failure", "abort"):
        write_ico("result-%s.ico" % kind, [(48, 48, 0, 32, bmp32(result_icon(kind)))])


if __name__ == "__main__":
    main()
