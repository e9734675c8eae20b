"""Small raster toolkit for the built-in pictures.

Shapes are predicates on continuous coordinates; a pixel belongs to a shape
when its centre (x + 0.5, y + 0.5) does.  Pictures are grids of palette keys
(one character each); '.' is the window background.
"""

import math
import subprocess

BG = '.'

# The common palette.  Every XPM lists only the keys it uses.
PALETTE = {
    '.': None,          # window background (symbolic colour "Background")
    '#': '#000000',     # outline
    'k': '#2e2e2e',     # near black
    'd': '#5c5c5c',     # dark grey
    'g': '#8c8c8c',     # grey
    'G': '#b4b4b4',     # light grey
    'l': '#dcdcdc',     # very light grey
    'w': '#ffffff',     # white
    'n': '#0e2f66',     # navy
    'b': '#1f5fb4',     # blue
    'B': '#5b9be6',     # light blue
    'c': '#bcdcff',     # pale blue
    'r': '#c8161b',     # red
    'R': '#f4675c',     # light red
    'm': '#7a0a0e',     # dark red
    'y': '#f4c20d',     # yellow
    'Y': '#fff3a6',     # pale yellow
    'o': '#e57a0f',     # orange
    'u': '#8a5a10',     # brown
    'U': '#c89a52',     # tan
    'e': '#1e8c32',     # green
    'E': '#74d26c',     # light green
    'f': '#0b5219',     # dark green
    # extra blues for gradients (wizard image, about logo)
    '1': '#0a2150',
    '2': '#0f2c66',
    '3': '#15387d',
    '4': '#1b4594',
    '5': '#2253aa',
    '6': '#2a61bd',
    '7': '#3570cc',
    '8': '#437fd8',
    '9': '#8fb4e8',     # soft light blue (text antialiasing on dark)
    'x': '#2c4f88',     # faint grid on dark blue
}

# Keys that count as ink when a picture is reduced to one colour.
INK = set('#kdgnbrmueoBRfE123456789x')


# ---------------------------------------------------------------- shapes

def box(x0, y0, x1, y1):
    """Pixels x0..x1, y0..y1 (inclusive pixel indices)."""
    return lambda x, y: x0 <= x - 0.5 <= x1 and y0 <= y - 0.5 <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r_out, r_in):
    return diff(circle(cx, cy, r_out), circle(cx, cy, r_in))


def _seg_dist2(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    qx, qy = ax + t * dx, ay + t * dy
    return (px - qx) ** 2 + (py - qy) ** 2


def capsule(ax, ay, bx, by, r):
    """Thick line with round ends, radius r around segment a-b."""
    return lambda x, y: _seg_dist2(x, y, ax, ay, bx, by) <= r * r


def polyline(points, r):
    segs = list(zip(points, points[1:]))
    return lambda x, y: any(_seg_dist2(x, y, a[0], a[1], b[0], b[1]) <= r * r for a, b in segs)


def polygon(points):
    pts = list(points)

    def inside(x, y):
        c = False
        n = len(pts)
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y):
                if x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
            j = i
        return c
    return inside


def halfplane(ax, ay, bx, by):
    """Points to the left of the directed line a->b (screen coordinates)."""
    return lambda x, y: (bx - ax) * (y - ay) - (by - ay) * (x - ax) <= 0


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def inter(*shapes):
    return lambda x, y: all(s(x, y) for s in shapes)


def diff(a, *bs):
    return lambda x, y: a(x, y) and not any(b(x, y) for b in bs)


def transformed(shape, cx, cy, angle_deg, scale=1.0):
    """The shape drawn around (0, 0) in local coordinates, placed at (cx, cy)
    turned by angle (clockwise on screen) and scaled."""
    a = math.radians(angle_deg)
    ca, sa = math.cos(a), math.sin(a)

    def inside(x, y):
        dx, dy = (x - cx) / scale, (y - cy) / scale
        # inverse rotation
        lx = dx * ca + dy * sa
        ly = -dx * sa + dy * ca
        return shape(lx, ly)
    return inside


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def gear(cx, cy, r_out, r_root, r_hole, teeth, tooth_frac=0.5, rot=0.0):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d <= r_hole or d > r_out:
            return False
        if d <= r_root:
            return True
        a = (math.degrees(math.atan2(dy, dx)) - rot) % 360.0
        period = 360.0 / teeth
        return (a % period) < period * tooth_frac
    return inside


# ---------------------------------------------------------------- pictures

class Pic:
    def __init__(self, w, h, fill=BG):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h and c is not None:
            self.px[y][x] = c

    def mask(self, shape):
        return [[bool(shape(x + 0.5, y + 0.5)) for x in range(self.w)] for y in range(self.h)]

    def put(self, shape, c, only=None):
        """Fill every pixel of the shape (optionally only over given keys)."""
        for y in range(self.h):
            for x in range(self.w):
                if shape(x + 0.5, y + 0.5) and (only is None or self.px[y][x] in only):
                    self.px[y][x] = c

    def draw(self, shape, fill, outline='#', hl=None, sh=None, only=None):
        """Fill a shape with an outline of one pixel inside its edge, an
        optional highlight along the inner top/left edge and a shadow along
        the inner bottom/right edge."""
        m = self.mask(shape)

        def inm(x, y):
            return 0 <= x < self.w and 0 <= y < self.h and m[y][x]

        def edge(x, y):
            return inm(x, y) and not (inm(x - 1, y) and inm(x + 1, y) and inm(x, y - 1) and inm(x, y + 1))
        for y in range(self.h):
            for x in range(self.w):
                if not m[y][x]:
                    continue
                if only is not None and self.px[y][x] not in only:
                    continue
                if outline is not None and edge(x, y):
                    c = outline
                else:
                    c = fill
                    if outline is not None:
                        if hl and (edge(x - 1, y) and inm(x - 1, y) and not inm(x - 2, y) or
                                   edge(x, y - 1) and inm(x, y - 1) and not inm(x, y - 2)):
                            c = hl
                        elif sh and (edge(x + 1, y) and inm(x + 1, y) and not inm(x + 2, y) or
                                     edge(x, y + 1) and inm(x, y + 1) and not inm(x, y + 2)):
                            c = sh
                if c is not None:
                    self.px[y][x] = c

    def art(self, x0, y0, rows, transparent=' '):
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c != transparent:
                    self.set(x0 + i, y0 + j, c)

    def blit(self, other, x0, y0, transparent=BG):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c != transparent:
                    self.set(x0 + x, y0 + y, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)

    def replace(self, a, b):
        for row in self.px:
            for i, c in enumerate(row):
                if c == a:
                    row[i] = b

    def rows(self):
        return [''.join(r) for r in self.px]


# ---------------------------------------------------------------- text

_text_cache = {}


def text_coverage(text, font, size, kerning=0):
    """Coverage (0..1) of a text line rendered by ImageMagick, trimmed."""
    key = (text, font, size, kerning)
    if key in _text_cache:
        return _text_cache[key]
    cmd = ['convert', '-background', 'black', '-fill', 'white', '-font', font,
           '-pointsize', str(size), '-kerning', str(kerning), 'label:' + text, '-trim', '+repage',
           '-depth', '8', 'pgm:-']
    data = subprocess.run(cmd, check=True, capture_output=True).stdout
    # P5 header: magic, width, height, maxval, each separated by whitespace
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    pos += 1
    w, h = int(parts[1]), int(parts[2])
    raw = data[pos:pos + w * h]
    cov = [[raw[y * w + x] / 255.0 for x in range(w)] for y in range(h)]
    _text_cache[key] = cov
    return cov


def put_text(pic, x0, y0, cov, levels):
    """levels: list of (threshold, key), highest threshold first."""
    for y, row in enumerate(cov):
        for x, v in enumerate(row):
            for thr, c in levels:
                if v >= thr:
                    pic.set(x0 + x, y0 + y, c)
                    break


def text_size(cov):
    return (len(cov[0]) if cov else 0), len(cov)


# ---------------------------------------------------------------- output

def xpm_source(name, pic, palette=PALETTE):
    used = []
    for row in pic.px:
        for c in row:
            if c not in used:
                used.append(c)
    used.sort(key=lambda c: (c != BG, c))
    lines = ['/* XPM */', 'static const char* const %s_xpm[] = {' % name,
             '"%d %d %d 1",' % (pic.w, pic.h, len(used))]
    for c in used:
        if c == BG:
            lines.append('"%s c #c0c0c0 s Background",' % c)
        else:
            lines.append('"%s c %s",' % (c, palette[c]))
    rows = pic.rows()
    for i, r in enumerate(rows):
        lines.append('"%s"%s' % (r, ',' if i + 1 < len(rows) else ''))
    lines.append('};')
    return '\n'.join(lines) + '\n'


def xbm_bytes(bits_rows, w, h):
    out = []
    for y in range(h):
        for bx in range(0, w, 8):
            v = 0
            for i in range(8):
                x = bx + i
                if x < w and bits_rows[y][x]:
                    v |= 1 << i
            out.append(v)
    return out


def xbm_source(name, bits_rows, w, h):
    data = xbm_bytes(bits_rows, w, h)
    lines = ['#define %s_width %d' % (name, w), '#define %s_height %d' % (name, h),
             'static unsigned char %s_bits[] = {' % name]
    for i in range(0, len(data), 12):
        chunk = ', '.join('0x%02x' % v for v in data[i:i + 12])
        lines.append('   ' + chunk + (',' if i + 12 < len(data) else ' };'))
    return '\n'.join(lines) + '\n'


def ink_bits(pic, ink=INK):
    return [[c in ink for c in row] for row in pic.px]
