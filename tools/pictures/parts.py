"""Recurring picture parts: the device box, arrows, marks and glyphs."""

from draw import (Pic, box, circle, ellipse, ring, capsule, polyline, polygon, union, inter,
                  diff, star, halfplane)

TMP = 'Z'   # placeholder key while a silhouette is filled face by face


def device(pic, x, y, w, h, depth=3, leds=3, body='b', top='B', side='n', led='E'):
    """A network device seen slightly from above and the right: a front
    face w x h at (x, y + depth) with a top face and a right side face."""
    x0, y0 = x, y + depth
    front = box(x0, y0, x0 + w - 1, y0 + h - 1)
    topf = polygon([(x0, y0 + 0.5), (x0 + depth, y), (x0 + w + depth, y), (x0 + w, y0 + 0.5)])
    sidef = polygon([(x0 + w, y0 + 0.5), (x0 + w + depth, y), (x0 + w + depth, y + h),
                     (x0 + w, y0 + h)])
    pic.draw(union(front, topf, sidef), TMP, outline='#')
    pic.put(topf, top, only={TMP})
    pic.put(sidef, side, only={TMP})
    pic.put(front, body, only={TMP})
    pic.replace(TMP, body)
    # indicator lights along the front
    ly = y0 + h // 2
    for i in range(leds):
        pic.set(x0 + 2 + 2 * i, ly, led)
    # ports at the right of the front
    if w >= 12:
        pic.set(x0 + w - 3, ly, 'n')
        pic.set(x0 + w - 5, ly, 'n')


def check_mark(pic, pts, r_out=2.0, r_in=1.0, fill='e'):
    pic.put(polyline(pts, r_out), '#')
    pic.put(polyline(pts, r_in), fill)


def cross(pic, cx, cy, s, r_out=2.1, r_in=1.1, fill='r'):
    a = capsule(cx - s, cy - s, cx + s, cy + s, r_out)
    b = capsule(cx - s, cy + s, cx + s, cy - s, r_out)
    pic.put(union(a, b), '#')
    a = capsule(cx - s, cy - s, cx + s, cy + s, r_in)
    b = capsule(cx - s, cy + s, cx + s, cy - s, r_in)
    pic.put(union(a, b), fill)


def arrow_shape(x, y, length, head, shaft, direction):
    """An arrow whose tip is at (x, y); direction 'down', 'up', 'left', 'right'.
    length includes the head; shaft is the shaft's half width."""
    if direction == 'down':
        pts = [(x, y), (x - head, y - head), (x - shaft, y - head), (x - shaft, y - length),
               (x + shaft, y - length), (x + shaft, y - head), (x + head, y - head)]
    elif direction == 'up':
        pts = [(x, y), (x + head, y + head), (x + shaft, y + head), (x + shaft, y + length),
               (x - shaft, y + length), (x - shaft, y + head), (x - head, y + head)]
    elif direction == 'right':
        pts = [(x, y), (x - head, y + head), (x - head, y + shaft), (x - length, y + shaft),
               (x - length, y - shaft), (x - head, y - shaft), (x - head, y - head)]
    else:
        pts = [(x, y), (x + head, y - head), (x + head, y - shaft), (x + length, y - shaft),
               (x + length, y + shaft), (x + head, y + shaft), (x + head, y + head)]
    return polygon(pts)


def arrow(pic, x, y, length, head, shaft, direction, fill='e', hl='E'):
    pic.draw(arrow_shape(x, y, length, head, shaft, direction), fill, hl=hl)


# Glyphs drawn by hand; '#' marks the glyph's pixels.
GLYPHS = {
    'q7': [  # question mark, 7 wide
        ' ##### ',
        '##   ##',
        '##   ##',
        '    ## ',
        '   ##  ',
        '  ##   ',
        '  ##   ',
        '       ',
        '  ##   ',
        '  ##   ',
    ],
    'q5': [
        ' ### ',
        '#   #',
        '   # ',
        '  #  ',
        '  #  ',
        '     ',
        '  #  ',
    ],
    'q12': [  # large question mark
        '   ######   ',
        '  ########  ',
        ' ###    ### ',
        ' ###    ### ',
        '        ### ',
        '       ###  ',
        '      ###   ',
        '     ###    ',
        '     ###    ',
        '     ###    ',
        '            ',
        '            ',
        '     ###    ',
        '     ###    ',
        '     ###    ',
    ],
    'ex16': [  # exclamation mark
        '####',
        '####',
        '####',
        '####',
        '####',
        ' ## ',
        ' ## ',
        ' ## ',
        ' ## ',
        ' ## ',
        '    ',
        '    ',
        '####',
        '####',
    ],
    'i12': [  # lower case i
        ' ### ',
        ' ### ',
        ' ### ',
        '     ',
        '     ',
        '#### ',
        ' ### ',
        ' ### ',
        ' ### ',
        ' ### ',
        ' ### ',
        ' ### ',
        ' ### ',
        '#####',
    ],
    'ex4': [
        '##',
        '##',
        '##',
        '##',
        '  ',
        '##',
    ],
}


def glyph(pic, name, x, y, c):
    for j, row in enumerate(GLYPHS[name]):
        for i, ch in enumerate(row):
            if ch == '#':
                pic.set(x + i, y + j, c)


def sparkle(pic, cx, cy, r, c='y', outline='u'):
    s = star(cx, cy, r, r * 0.42, points=4, rot=-90)
    pic.draw(s, c, outline=outline)


def wrench(pic, ax, ay, bx, by, head_r, handle_r, fill='G', hl='l', sh='g'):
    """Open-ended wrench: handle from a to b, head centred on b, jaw open
    away from a."""
    import math
    dx, dy = bx - ax, by - ay
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    head = circle(bx, by, head_r)
    handle = capsule(ax, ay, bx, by, handle_r)
    # jaw: a slot from the head's centre outwards along the handle's direction
    jw = head_r * 0.45
    jaw = polygon([(bx - uy * jw, by + ux * jw), (bx - uy * jw + ux * head_r * 2, by + ux * jw + uy * head_r * 2),
                   (bx + uy * jw + ux * head_r * 2, by - ux * jw + uy * head_r * 2), (bx + uy * jw, by - ux * jw)])
    pic.draw(diff(union(head, handle), jaw), fill, hl=hl, sh=sh)


def padlock(pic, x, y, w, h, shackle_r, thick):
    """Padlock body at (x, y) of w x h with a shackle above it."""
    cx = x + w / 2.0
    sh = diff(inter(ring(cx, y, shackle_r + thick, shackle_r), lambda px, py: py <= y + 0.5),
              box(-100, y + 1, 100, 200))
    legs = union(box(int(cx - shackle_r - thick), y, int(cx - shackle_r) - 1, y + 2),
                 box(int(cx + shackle_r), y, int(cx + shackle_r + thick) - 1, y + 2))
    pic.draw(union(sh, legs), 'G', hl='w', sh='g')
    pic.draw(box(x, y + 1, x + w - 1, y + h), 'y', hl='Y', sh='o')
