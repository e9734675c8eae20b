#!/usr/bin/env python3
"""Draws the built-in pictures and writes them as XPM and XBM source into
util/pictures/, together with util/pictures/pictures.inc, the table that
util/picture_data.cpp includes.

    tools/pictures/generate.py            # rewrite the sources
    tools/pictures/generate.py --sheet P  # also write contact sheets P-*.png

Needs ImageMagick (convert, montage) and the DejaVu fonts for the lettering.
"""

import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from draw import (Pic, BG, box, circle, ellipse, ring, capsule, polyline, polygon, union,
                  inter, diff, star, gear, transformed, shifted, halfplane, text_coverage,
                  put_text, text_size, xpm_source, xbm_source, ink_bits)
from parts import (device, check_mark, cross, arrow, arrow_shape, glyph, sparkle, wrench,
                   padlock)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, 'util', 'pictures')

SANS_BOLD = 'DejaVu-Sans-Bold'
SANS_COND_BOLD = 'DejaVu-Sans-Condensed-Bold'
SANS = 'DejaVu-Sans'

# ====================================================================
# symbol bar, 20 x 20


def sym_new():
    p = Pic(20, 20)
    device(p, 0, 9, 14, 6, depth=3)
    sparkle(p, 14.5, 5.0, 5.2)
    return p


def sym_search():
    p = Pic(20, 20)
    p.draw(capsule(12.0, 12.0, 17.3, 17.3, 2.2), 'u', hl='U')
    p.draw(circle(8.0, 8.0, 7.0), 'k')
    p.draw(circle(8.0, 8.0, 4.8), 'c', outline='d')
    p.set(6, 5, 'w'); p.set(5, 6, 'w'); p.set(6, 6, 'w'); p.set(7, 5, 'w'); p.set(5, 7, 'w')
    return p


def sym_delete():
    p = Pic(20, 20)
    cross(p, 10.0, 10.0, 6.0, 3.0, 1.8, 'r')
    return p


def sym_check():
    p = Pic(20, 20)
    device(p, 0, 11, 14, 5, depth=3)
    check_mark(p, [(5.5, 6.0), (9.0, 9.5), (16.5, 2.0)], 2.2, 1.1)
    return p


def sym_checkall():
    p = Pic(20, 20)
    device(p, 3, 6, 13, 4, depth=2)
    device(p, 0, 12, 13, 4, depth=2)
    check_mark(p, [(12.5, 4.5), (14.5, 6.5), (18.3, 1.5)], 1.8, 0.9)
    return p


def sym_config():
    p = Pic(20, 20)
    wrench(p, 3.0, 17.0, 12.5, 7.5, 5.0, 1.9)
    return p


def sym_assist():
    p = Pic(20, 20)
    p.draw(capsule(2.5, 17.5, 11.0, 9.0, 1.7), 'k')
    p.put(inter(capsule(2.5, 17.5, 11.0, 9.0, 0.9), capsule(9.0, 11.0, 11.0, 9.0, 1.7)), 'w')
    sparkle(p, 14.0, 5.5, 5.3)
    sparkle(p, 5.0, 4.5, 2.6)
    sparkle(p, 16.5, 14.5, 2.6)
    return p


def sym_monitor():
    p = Pic(19, 20)
    p.draw(box(0, 1, 18, 14), 'l', hl='w', sh='G')
    p.draw(box(2, 3, 16, 12), 'n', outline='d')
    pts = [(3, 10), (5, 10), (7, 6), (9, 9), (11, 5), (13, 8), (15, 7)]
    p.put(polyline([(x + 0.5, y + 0.5) for x, y in pts], 0.6), 'E', only={'n'})
    p.draw(box(7, 15, 11, 16), 'g')
    p.draw(box(3, 17, 15, 19), 'G', hl='l', sh='g')
    return p


def sym_saveconf():
    p = Pic(20, 20)
    body = diff(box(2, 2, 17, 17), polygon([(15.5, 1), (19, 1), (19, 4.5)]))
    p.draw(body, 'b', hl='B', sh='n')
    p.draw(box(5, 2, 14, 9), 'w', outline='#')
    p.hline(7, 12, 4, 'G'); p.hline(7, 12, 6, 'G')
    p.draw(box(6, 12, 13, 17), 'G', hl='l')
    p.draw(box(10, 13, 11, 15), 'n', outline=None)
    return p


def sym_loadconf():
    p = Pic(20, 20)
    p.draw(union(box(1, 8, 15, 18), box(1, 6, 7, 8)), 'u', outline='#')
    p.draw(polygon([(4.0, 11.0), (19.0, 11.0), (16.0, 19.0), (1.0, 19.0)]), 'y', hl='Y', sh='o')
    arrow(p, 13.5, 0.0, 10.0, 4.5, 1.6, 'up', fill='e', hl='E')
    return p


def sym_upload():
    p = Pic(20, 20)
    for yy in range(12, 19, 2):
        p.set(3, yy, 'g'); p.set(16, yy, 'g')
    p.draw(box(4, 10, 15, 19), 'k', hl='d')
    p.set(6, 17, 'g')
    arrow(p, 10.0, 12.5, 12.0, 5.0, 1.8, 'down', fill='e', hl='E')
    return p


def sym_options():
    p = Pic(20, 20)
    p.draw(gear(10.0, 10.0, 9.6, 7.0, 2.8, 8, 0.45, rot=0.0), 'G', hl='l', sh='g')
    return p


def sym_help():
    p = Pic(20, 20)
    p.draw(circle(10.0, 10.0, 9.5), 'b', hl='B', sh='n')
    glyph(p, 'q7', 7, 5, 'w')
    return p


def off_version(pic):
    """The insensitive look: the same shape in one colour, drawn by its
    outlines, so that with the dot stipple laid over it it reads as grey."""
    return ink_bits(pic, ink=set('#k'))


# ====================================================================
# message and dialog symbols


def error_sym():
    p = Pic(32, 32)
    p.draw(circle(16.0, 16.0, 15.0), 'r', hl='R', sh='m')
    s = 5.3
    p.put(union(capsule(16 - s, 16 - s, 16 + s, 16 + s, 2.4), capsule(16 - s, 16 + s, 16 + s, 16 - s, 2.4)), 'w')
    return p


def warning_sym():
    p = Pic(39, 34)
    tri = polygon([(19.5, 0.5), (38.7, 33.3), (0.3, 33.3)])
    p.draw(tri, 'y', hl='Y', sh='o')
    p.put(polygon([(17.6, 10.5), (21.4, 10.5), (20.6, 23.5), (18.4, 23.5)]), '#')
    p.put(box(18, 26, 20, 28), '#')
    return p


def password_sym():
    p = Pic(33, 32)
    shackle = diff(union(inter(ring(16.5, 13.0, 10.5, 6.5), lambda x, y: y <= 13.0),
                         box(6, 12, 9, 16), box(23, 12, 26, 16)), box(0, 17, 32, 31))
    p.draw(shackle, 'G', hl='l', sh='g')
    p.draw(box(3, 15, 29, 31), 'y', hl='Y', sh='o')
    p.put(union(circle(16.5, 21.0, 2.6), polygon([(15.2, 21.0), (17.8, 21.0), (18.4, 27.5), (14.6, 27.5)])), 'k')
    return p


def clock_sym():
    p = Pic(31, 28)
    # bells and hammer
    p.draw(inter(circle(6.0, 6.0, 5.5), halfplane(13.0, 0.0, 0.0, 13.0)), 'y', hl='Y', sh='o')
    p.draw(inter(circle(25.0, 6.0, 5.5), halfplane(31.0, 13.0, 18.0, 0.0)), 'y', hl='Y', sh='o')
    p.draw(box(14, 1, 16, 3), 'g')
    # feet
    p.draw(capsule(8.0, 21.0, 4.5, 26.0, 1.6), 'k')
    p.draw(capsule(23.0, 21.0, 26.5, 26.0, 1.6), 'k')
    # case and face
    p.draw(circle(15.5, 15.0, 12.0), 'r', hl='R', sh='m')
    p.draw(circle(15.5, 15.0, 9.2), 'w', outline='d', sh='l')
    for a in range(0, 360, 30):
        r1 = 7.6 if a % 90 else 6.6
        x = 15.5 + r1 * math.sin(math.radians(a))
        y = 15.0 - r1 * math.cos(math.radians(a))
        p.set(int(x), int(y), 'k')
        if a % 90 == 0:
            x2 = 15.5 + 7.6 * math.sin(math.radians(a))
            y2 = 15.0 - 7.6 * math.cos(math.radians(a))
            p.set(int(x2), int(y2), 'k')
    p.put(capsule(15.5, 15.0, 15.5, 9.0, 0.9), 'k')
    p.put(capsule(15.5, 15.0, 20.5, 17.5, 0.8), 'k')
    p.put(capsule(15.5, 15.0, 11.0, 19.5, 0.5), 'r')
    p.set(15, 14, 'r')
    return p


def question_sym():
    p = Pic(32, 32)
    bubble = union(ellipse(16.0, 13.5, 15.3, 12.5), polygon([(8.0, 20.0), (14.0, 24.0), (5.0, 31.0)]))
    p.draw(bubble, 'w', sh='l')
    glyph(p, 'q12', 10, 6, 'b')
    return p


def info_sym():
    p = Pic(32, 32)
    p.draw(circle(16.0, 16.0, 15.0), 'b', hl='B', sh='n')
    glyph(p, 'i12', 14, 8, 'w')
    return p


def extras_sym():
    p = Pic(32, 32)
    # a wrench sticking out of the tool box, and its handle
    wrench(p, 5.0, 20.0, 14.0, 6.0, 4.6, 1.8)
    p.draw(diff(box(17, 9, 26, 15), box(19, 11, 24, 15)), 'd', hl='g')
    # the box with its lid
    p.draw(box(1, 14, 30, 30), 'r', hl='R', sh='m')
    p.hline(1, 30, 19, '#')
    p.hline(2, 29, 20, 'R')
    p.draw(box(13, 17, 18, 22), 'G', hl='l', sh='g')
    return p


def newdevice_sym():
    p = Pic(32, 32)
    device(p, 1, 14, 22, 10, depth=5)
    sparkle(p, 24.0, 8.0, 7.5)
    sparkle(p, 9.0, 6.0, 3.0)
    return p


def connection_sym():
    p = Pic(32, 32)
    # cables
    p.draw(capsule(-2.0, 16.0, 6.0, 16.0, 1.8), 'b', hl='B')
    p.draw(capsule(26.0, 16.0, 34.0, 16.0, 1.8), 'b', hl='B')
    # plug with two prongs
    p.draw(union(box(5, 9, 12, 22), polygon([(3, 12), (5.5, 10), (5.5, 22), (3, 20)])), 'g', hl='G', sh='d')
    p.put(box(12, 11, 15, 14), '#'); p.put(box(12, 17, 15, 20), '#')
    p.put(box(12, 12, 14, 13), 'l'); p.put(box(12, 18, 14, 19), 'l')
    # socket
    p.draw(union(box(19, 9, 26, 22), polygon([(26, 10), (28.5, 12), (28.5, 20), (26, 22)])), 'g', hl='G', sh='d')
    p.put(box(19, 11, 20, 14), 'k'); p.put(box(19, 17, 20, 20), 'k')
    # the spark of a live connection
    p.draw(polygon([(18.5, 0.5), (13.5, 6.5), (16.8, 6.5), (14.5, 11.0), (20.5, 4.5), (17.2, 4.5), (20.0, 0.5)]), 'y', outline='u')
    return p


def search_sym():
    p = Pic(32, 32)
    device(p, 0, 18, 18, 8, depth=4)
    p.draw(capsule(21.0, 21.0, 28.5, 28.5, 3.0), 'u', hl='U', sh='u')
    p.draw(circle(14.0, 13.0, 11.0), 'k', hl='d')
    p.draw(circle(14.0, 13.0, 8.0), 'c', outline='d')
    p.put(inter(ring(14.0, 13.0, 6.5, 5.2), lambda x, y: x < 13.5 and y < 12.5), 'w')
    return p


def level_sym():
    p = Pic(32, 32)
    p.draw(box(2, 21, 9, 29), 'E', hl='w', sh='e')
    p.draw(box(12, 13, 19, 29), 'y', hl='Y', sh='o')
    p.draw(box(22, 3, 29, 29), 'R', hl='w', sh='r')
    p.put(box(0, 30, 31, 30), 'd')
    return p


def tree_expanded():
    p = Pic(16, 13)
    p.draw(polygon([(2.5, 3.0), (13.5, 3.0), (8.0, 10.5)]), 'd', outline='#', hl='g')
    return p


def tree_collapsed():
    p = Pic(16, 13)
    p.draw(polygon([(5.0, 0.5), (12.5, 6.5), (5.0, 12.5)]), 'd', outline='#', hl='g')
    return p


def help_onestep():
    p = Pic(9, 9)
    p.put(polygon([(1.5, 0.5), (8.5, 4.5), (1.5, 8.5)]), '#')
    return ink_bits(p)


def help_bullet():
    p = Pic(9, 9)
    p.put(circle(4.5, 4.5, 3.3), '#')
    return ink_bits(p)


def help_other():
    p = Pic(9, 9)
    p.put(diff(polygon([(4.5, 0.3), (8.7, 4.5), (4.5, 8.7), (0.3, 4.5)]),
               polygon([(4.5, 2.6), (6.4, 4.5), (4.5, 6.4), (2.6, 4.5)])), '#')
    return ink_bits(p)


# ====================================================================
# animations

def _hourglass_profile(y):
    """Half width of the glass's inside at height y (-11 .. 11)."""
    t = min(1.0, abs(y) / 11.0)
    return 1.1 + 6.4 * (t ** 0.75)


def _glass_shape(shrink=0.0):
    def inside(x, y):
        if abs(y) > 11.0 - shrink:
            return False
        return abs(x) <= _hourglass_profile(y) + 1.2 - shrink
    return inside


def hourglass_frame(k):
    """24 frames: the sand runs down in 18, then the glass turns over."""
    p = Pic(32, 32)
    flow = 18
    angle = 0.0 if k < flow else 180.0 * (k - flow + 1) / 7.0
    glass = _glass_shape()
    T = lambda s: transformed(s, 16.0, 16.0, angle)
    p.draw(T(glass), 'c', outline='#', hl='w')
    if k < flow:
        # Sand moves grain by grain (pixel by pixel): the upper surface sinks
        # with a hollow in its middle, the lower heap grows from the bottom.
        inside = [(x, y) for y in range(32) for x in range(32) if p.px[y][x] in 'cw']
        upper = [(x, y) for x, y in inside if y < 16]
        lower = [(x, y) for x, y in inside if y >= 16]
        top_row = min(y for _, y in upper)
        upper = [(x, y) for x, y in upper if y >= top_row + 2]
        upper.sort(key=lambda q: (q[1] + 0.35 * abs(q[0] - 15.5)))         # first to go
        lower.sort(key=lambda q: -(q[1] - 0.45 * abs(q[0] - 15.5)))        # first to fill
        total = len(upper)
        moved = round(total * k / float(flow - 1))
        for x, y in upper[moved:]:
            p.px[y][x] = 'y'
        for x, y in lower[:moved]:
            p.px[y][x] = 'y'
        if 0 < moved < total:
            surface = min((y for x, y in lower[:moved] if x == 15), default=27)
            for y in range(15, surface):
                if p.px[y][15] in 'cw':
                    p.px[y][15] = 'o'
    else:
        # all the sand lies in the lower bulb while the glass turns over
        inner = _glass_shape(1.0)
        heap = polygon([(-8.0, 11.0), (-8.0, 7.5), (0.0, 2.5), (8.0, 7.5), (8.0, 11.0)])
        p.put(T(inter(inner, heap)), 'y', only={'c', 'w'})
    cap_top = lambda x, y: abs(x) <= 9.8 and -14.2 <= y <= -11.0
    cap_bot = lambda x, y: abs(x) <= 9.8 and 11.0 <= y <= 14.2
    posts = lambda x, y: 7.6 <= abs(x) <= 8.8 and abs(y) <= 11.0
    p.draw(T(posts), 'u', outline='#')
    p.draw(T(cap_top), 'U', outline='#', sh='u')
    p.draw(T(cap_bot), 'U', outline='#', sh='u')
    return p


def upload_frame(k):
    p = Pic(32, 32)
    for yy in range(19, 30, 3):
        p.draw(box(4, yy, 6, yy + 1), 'G', outline='g')
        p.draw(box(25, yy, 27, yy + 1), 'G', outline='g')
    p.draw(box(7, 17, 24, 31), 'k', hl='d')
    p.draw(circle(10.5, 28.0, 1.2), 'g', outline=None)
    p.put(box(11, 21, 20, 22), 'd')
    p.put(box(11, 24, 17, 25), 'd')
    tip = 13.0 if k == 0 else 19.0
    p.draw(arrow_shape(16.0, tip, 13.0, 6.5, 2.6, 'down'), 'e', hl='E')
    if k == 1:
        p.set(21, 28, 'E'); p.set(22, 28, 'E')
    else:
        p.set(21, 28, 'f'); p.set(22, 28, 'f')
    return p


def transfer_frame(k):
    p = Pic(32, 32)
    # computer: screen and keyboard base
    p.draw(box(0, 2, 13, 12), 'l', hl='w', sh='G')
    p.draw(box(2, 4, 11, 10), 'n', outline='d')
    p.hline(3, 7, 6, 'B'); p.hline(3, 9, 8, 'B')
    p.draw(box(5, 13, 8, 14), 'g')
    p.draw(box(1, 15, 12, 17), 'G', hl='l', sh='g')
    # device
    device(p, 17, 6, 11, 6, depth=3, leds=3)
    # the line between them
    p.draw(box(5, 18, 6, 23), 'g', outline='d')
    p.draw(box(23, 16, 24, 23), 'g', outline='d')
    p.draw(box(2, 22, 29, 29), 'w', outline='d', sh='l')
    # packets: upper lane to the right, lower lane to the left; 16 px
    # apart and 1 px a frame, so that the 16 frames make a seamless loop
    for i in range(-1, 3):
        x = 3 + (k + 16 * i)
        p.put(box(x, 23, x + 3, 24), 'e', only={'w', 'l'})
        x2 = 28 - (k + 16 * i + 8)
        p.put(box(x2 - 3, 26, x2, 27), 'o', only={'w', 'l'})
    # the device's lights flicker while it talks
    for i in range(3):
        p.set(19 + 2 * i, 12, 'E' if (k // 2 + i) % 3 else 'f')
    return p


# ====================================================================
# device icons: 0 ready, 1 with voice port, 2 not reachable, 3 unknown or
# checking, 4 unconfigured, 5 NetBSD system, 6 Linux system

HANDSET = [
    ' ###      ',
    '#ooo#     ',
    '#oo#      ',
    '#oo#      ',
    '#ooo#     ',
    ' #ooo#  # ',
    '  #ooo##o#',
    '   #oooooo#',
    '    #oooo# ',
    '     ####  ',
]

PENGUIN = [
    '  ####  ',
    ' #####k ',
    ' #w#w#k ',
    ' #kyy#k ',
    '#kwyywk#',
    '#wwwwwk#',
    '#wwwwwk#',
    ' #wwwk# ',
    'yy###yy ',
]

FLAG = [
    '##       ',
    '#oooooo  ',
    '#ooooooo ',
    '#oooooo  ',
    '#ooooo   ',
    '#        ',
    '#        ',
    '#        ',
    '#        ',
]


def _badge(p, kind, x, y, big):
    """The state mark at the picture's top right."""
    if kind == 1:
        p.art(x - 1, y, HANDSET)
    elif kind == 2:
        s = 4.0 if big else 2.8
        cross(p, x + s + 1.5, y + s + 1.5, s, 2.1 if big else 1.7, 1.1 if big else 0.8, 'r')
    elif kind == 3:
        r = 6.0 if big else 4.6
        p.draw(circle(x + r, y + r, r), 'y', hl='Y', sh='o')
        if big:
            glyph(p, 'q7', int(x + r - 3), int(y + r - 5), '#')
        else:
            glyph(p, 'q5', int(x + r - 2), int(y + r - 3), '#')
    elif kind == 4:
        if big:
            wrench(p, x + 1.0, y + 11.0, x + 8.0, y + 4.0, 4.0, 1.5)
        else:
            wrench(p, x + 1.0, y + 8.0, x + 6.0, y + 3.0, 3.0, 1.1)
    elif kind == 5:
        p.art(x + 1, y, FLAG)
    elif kind == 6:
        p.art(x + 1, y, PENGUIN)


def device_icon(kind, w, h, big):
    p = Pic(w, h)
    grey = kind == 2
    colours = dict(body='g', top='G', side='d', led='d') if grey else {}
    if big:
        device(p, 0, 13, 22, 10, depth=5, leds=4, **colours)
        _badge(p, kind, w - 13, 0, True)
    else:
        device(p, 0, h - 12, 14, 6, depth=3, leds=3, **colours)
        _badge(p, kind, w - 10, 0, False)
    return p


# ====================================================================
# table buttons, 16 x 16

def tab_add():
    p = Pic(16, 16)
    p.draw(union(box(6, 2, 9, 13), box(2, 6, 13, 9)), 'e', hl='E', sh='f')
    return p


def tab_remove():
    p = Pic(16, 16)
    p.draw(box(2, 6, 13, 9), 'r', hl='R', sh='m')
    return p


def tab_edit():
    p = Pic(16, 16)
    body = polygon([(11.0, 1.0), (15.0, 5.0), (6.0, 14.0), (2.0, 10.0)])
    p.draw(body, 'y', hl='Y', sh='o')
    p.draw(polygon([(11.0, 1.0), (15.0, 5.0), (13.0, 7.0), (9.0, 3.0)]), 'R', sh='r')
    p.draw(polygon([(2.0, 10.0), (6.0, 14.0), (1.0, 15.0)]), 'U', outline='#')
    p.set(1, 14, '#')
    return p


def tab_up():
    p = Pic(16, 16)
    arrow(p, 8.0, 1.0, 14.0, 7.0, 2.5, 'up', fill='b', hl='B')
    return p


def tab_down():
    p = Pic(16, 16)
    arrow(p, 8.0, 15.0, 14.0, 7.0, 2.5, 'down', fill='b', hl='B')
    return p


def tab_copy():
    p = Pic(16, 16)
    for x0, y0 in ((1, 1), (6, 5)):
        p.draw(box(x0, y0, x0 + 8, y0 + 10), 'w', sh='l')
        for yy in range(y0 + 2, y0 + 9, 2):
            p.hline(x0 + 2, x0 + 6, yy, 'G')
    return p


def tab_ok():
    p = Pic(16, 16)
    check_mark(p, [(2.5, 8.0), (6.0, 11.5), (13.5, 3.5)], 2.2, 1.1)
    return p


def tab_switch():
    p = Pic(32, 15)
    pill = union(circle(7.5, 7.5, 7.0), circle(24.5, 7.5, 7.0), box(7, 1, 24, 14))
    p.draw(pill, 'e', hl='E', sh='f')
    p.draw(circle(24.5, 7.5, 5.2), 'w', outline='f', sh='l')
    p.put(box(6, 4, 7, 10), 'w')
    return p


# ====================================================================
# logos

def globe_shape(cx, cy, r, w, orbit=True):
    """Line art of the program's mark: a globe with its grid and an orbit
    that passes behind it at the top and in front of it at the bottom."""
    disc = circle(cx, cy, r)
    outline = ring(cx, cy, r, r - w * 1.6)
    meridian = inter(disc, diff(ellipse(cx, cy, r * 0.48 + w / 2, r), ellipse(cx, cy, r * 0.48 - w / 2, r - w)))
    centre = inter(disc, lambda x, y: abs(x - cx) <= w / 2)
    equator = inter(disc, lambda x, y: abs(y - cy) <= w / 2)
    parallels = inter(disc, lambda x, y: abs(abs(y - cy) - r * 0.52) <= w / 2)
    lines = union(outline, meridian, centre, equator, parallels)
    if not orbit:
        return lines, None
    tilt = -22.0
    orx, ory = r * 1.42, r * 0.40
    orbit_ring = transformed(diff(ellipse(0, 0, orx, ory), ellipse(0, 0, orx - w * 1.5, ory - w * 1.3)), cx, cy, tilt)
    front = transformed(lambda x, y: y > 0, cx, cy, tilt)
    gap = transformed(diff(ellipse(0, 0, orx + w * 1.4, ory + w * 1.4), ellipse(0, 0, orx - w * 2.9, ory - w * 2.7)), cx, cy, tilt)
    a = math.radians(tilt)
    nx, ny = orx * math.cos(math.radians(35)), ory * math.sin(math.radians(35))
    node_x = cx + nx * math.cos(a) - ny * math.sin(a)
    node_y = cy + nx * math.sin(a) + ny * math.cos(a)
    node = circle(node_x, node_y, w * 2.6)
    node_gap = circle(node_x, node_y, w * 4.0)
    behind = diff(orbit_ring, disc)
    in_front = inter(orbit_ring, front)
    shape = union(diff(lines, inter(gap, front), node_gap), behind, in_front, node)
    return shape, (node_x, node_y)


def logo_bits():
    w, h = 158, 54
    p = Pic(w, h)
    g, _ = globe_shape(22.0, 27.0, 14.5, 1.3)
    p.put(g, '#')
    cov = text_coverage('Ortelcraft', SANS_COND_BOLD, 22)
    tw, th = text_size(cov)
    x0 = w - 2 - tw
    y0 = 10
    put_text(p, x0, y0, cov, [(0.5, '#')])
    p.put(box(x0, y0 + th + 3, x0 + tw - 1, y0 + th + 4), '#')
    sub = text_coverage('device manager', SANS, 11)
    sw, _ = text_size(sub)
    put_text(p, x0 + tw - sw, y0 + th + 8, sub, [(0.4, '#')])
    return ink_bits(p)


def small_logo_bits():
    p = Pic(60, 19)
    cov = text_coverage('Ortelcraft', SANS_COND_BOLD, 12)
    tw, th = text_size(cov)
    x0 = (60 - tw) // 2
    put_text(p, x0, 2, cov, [(0.5, '#')])
    p.hline(x0, x0 + tw - 1, 15, '#')
    p.hline(x0 + 2, x0 + tw - 3, 16, '#')
    return ink_bits(p)


def about_logo():
    w, h = 77, 122
    p = Pic(w, h)
    plate = union(box(3, 0, w - 4, h - 1), box(0, 3, w - 1, h - 4),
                  circle(3.0, 3.0, 3.0), circle(w - 3.0, 3.0, 3.0), circle(3.0, h - 3.0, 3.0),
                  circle(w - 3.0, h - 3.0, 3.0))
    shades = '3456'
    for y in range(h):
        t = (1.0 - y / (h - 1.0)) * (len(shades) - 1)
        for x in range(w):
            if plate(x + 0.5, y + 0.5):
                i = int(t)
                up = t - i > _bayer(x, y) and i + 1 < len(shades)
                p.px[y][x] = shades[i + 1 if up else i]
    g, _ = globe_shape(38.5, 47.0, 24.0, 1.4)
    p.put(circle(38.5, 47.0, 24.0), '2', only=set('3456'))
    p.put(g, 'c')
    cov = text_coverage('Ortelcraft', SANS_BOLD, 13)
    tw, th = text_size(cov)
    x0 = (w - tw) // 2
    put_text(p, x0, 93, cov, [(0.6, 'w'), (0.25, '9')])
    p.hline(x0, x0 + tw - 1, 93 + th + 5, '9')
    return p


def print_logo():
    w, h = 66, 50
    p = Pic(w, h, fill='w')
    g, _ = globe_shape(33.0, 18.0, 12.5, 1.1)
    p.put(circle(33.0, 18.0, 12.5), 'c')
    p.put(g, 'b')
    cov = text_coverage('Ortelcraft', SANS_COND_BOLD, 12)
    tw, th = text_size(cov)
    put_text(p, (w - tw) // 2, 37, cov, [(0.55, 'n'), (0.25, 'B')])
    return p


def _bayer(x, y):
    m = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    return (m[y % 4][x % 4] + 0.5) / 16.0


def wizard_image():
    w, h = 118, 226
    p = Pic(w, h)
    shades = '12345678'
    for y in range(h):
        t = (1.0 - y / (h - 1.0)) * (len(shades) - 1)
        for x in range(w):
            i = int(t)
            frac = t - i
            i2 = i + 1 if frac > _bayer(x, y) and i + 1 < len(shades) else i
            p.px[y][x] = shades[i2]
    # the globe, large and light
    g, node = globe_shape(59.0, 62.0, 36.0, 1.5)
    p.put(circle(59.0, 62.0, 36.0), '2', only=set(shades))
    p.put(g, 'c')
    # devices linked up below it
    for dx in (6, 78):
        p.put(capsule(dx + 17.0, 156.0, 59.0, 130.0, 0.7), '9')
    p.put(capsule(59.0, 99.0, 59.0, 130.0, 0.7), '9')
    device(p, 43, 124, 26, 9, depth=5, leds=4)
    device(p, 4, 150, 26, 9, depth=5, leds=4)
    device(p, 76, 150, 26, 9, depth=5, leds=4)
    sparkle(p, 92.0, 118.0, 7.0)
    sparkle(p, 26.0, 126.0, 4.0)
    cov = text_coverage('Ortelcraft', SANS_BOLD, 17)
    tw, th = text_size(cov)
    x0 = (w - tw) // 2
    put_text(p, x0, 190, cov, [(0.6, 'w'), (0.25, '9')])
    p.hline(x0, x0 + tw - 1, 190 + th + 4, '9')
    return p


# ====================================================================
# the table of all pictures

UNUSED_SMALL = (20, 20)
UNUSED_LARGE = (32, 32)


def build():
    """Returns a list of 120 entries (name, kind, w, h, data) where kind is
    'xpm', 'xbm' or None and data a Pic or rows of bits."""
    E = []

    def xpm(name, pic):
        E.append((name, 'xpm', pic.w, pic.h, pic))

    def xbm(name, bits, w, h):
        E.append((name, 'xbm', w, h, bits))

    def none(w, h):
        E.append((None, None, w, h, None))

    bar = [('sym_new', sym_new, False), ('sym_search', sym_search, False),
           ('sym_delete', sym_delete, True), ('sym_check', sym_check, True),
           ('sym_checkall', sym_checkall, False), ('sym_config', sym_config, True),
           ('sym_assist', sym_assist, True), ('sym_monitor', sym_monitor, True),
           ('sym_saveconf', sym_saveconf, True), ('sym_loadconf', sym_loadconf, True),
           ('sym_upload', sym_upload, True), ('sym_options', sym_options, False),
           ('sym_help', sym_help, False)]
    for name, fn, has_off in bar:
        pic = fn()
        xpm(name, pic)
        if has_off:
            xbm(name + '_off', off_version(pic), pic.w, pic.h)
    xpm('error', error_sym())
    xpm('warning', warning_sym())
    xbm('logo', logo_bits(), 158, 54)
    xbm('small_logo', small_logo_bits(), 60, 19)
    xpm('wizard_image', wizard_image())
    xpm('about_logo', about_logo())
    xpm('print_logo', print_logo())
    xbm('help_onestep', help_onestep(), 9, 9)
    xbm('help_bullet', help_bullet(), 9, 9)
    xbm('help_other', help_other(), 9, 9)
    xpm('password', password_sym())
    xpm('clock', clock_sym())
    xpm('question', question_sym())
    xpm('extras', extras_sym())
    xpm('new_device', newdevice_sym())
    xpm('connection', connection_sym())
    xpm('search', search_sym())
    xpm('level', level_sym())
    xpm('info', info_sym())
    xpm('tree_expanded', tree_expanded())
    xpm('tree_collapsed', tree_collapsed())
    for k in range(24):
        xpm('wait_%02d' % k, hourglass_frame(k))
    for k in range(2):
        xpm('upload_%d' % k, upload_frame(k))
    for k in range(16):
        xpm('transfer_%02d' % k, transfer_frame(k))
    small_sizes = [(20, 20), (20, 20), (20, 20), (20, 20), (19, 19), (20, 19), (20, 20)]
    for kind, (w, h) in enumerate(small_sizes):
        xpm('small_device_%d' % kind, device_icon(kind, w, h, False))
    for _ in range(7):
        none(*UNUSED_SMALL)
    large_sizes = [(32, 32), (32, 31), (32, 32), (32, 32), (32, 32), (20, 19), (20, 20)]
    for kind, (w, h) in enumerate(large_sizes):
        xpm('large_device_%d' % kind, device_icon(kind, w, h, w == 32))
    for _ in range(7):
        none(*UNUSED_LARGE)
    for name, fn in (('table_add', tab_add), ('table_remove', tab_remove), ('table_edit', tab_edit),
                     ('table_up', tab_up), ('table_down', tab_down), ('table_copy', tab_copy),
                     ('table_ok', tab_ok), ('table_switch', tab_switch)):
        xpm(name, fn())
    assert len(E) == 120, len(E)
    return E


def write_sources(entries):
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        if f.endswith('.xpm') or f.endswith('.xbm'):
            os.remove(os.path.join(OUT, f))
    inc = ['// Generated by tools/pictures/generate.py: the picture data, included',
           '// by util/picture_data.cpp.', '']
    table = []
    for number, (name, kind, w, h, data) in enumerate(entries):
        if kind == 'xpm':
            fn = '%03d_%s.xpm' % (number, name)
            src = xpm_source(name, data)
            inc.append('#include "%s"' % fn)
            table.append('    {%s_xpm, nullptr, %d, %d},  // %d' % (name, w, h, number))
        elif kind == 'xbm':
            fn = '%03d_%s.xbm' % (number, name)
            src = xbm_source(name, data, w, h)
            inc.append('#include "%s"' % fn)
            table.append('    {nullptr, %s_bits, %d, %d},  // %d' % (name, w, h, number))
        else:
            table.append('    {nullptr, nullptr, %d, %d},  // %d: not used' % (w, h, number))
            continue
        with open(os.path.join(OUT, fn), 'w') as f:
            f.write(src)
    with open(os.path.join(OUT, 'pictures.inc'), 'w') as f:
        f.write('\n'.join(inc) + '\n')
    head = ['// Generated by tools/pictures/generate.py: one entry per picture number,',
            '// {xpm, bits, width, height}.', '']
    with open(os.path.join(OUT, 'table.inc'), 'w') as f:
        f.write('\n'.join(head + table) + '\n')


SHEETS = [
    ('icons', 4, 10, list(range(0, 23)) + list(range(28, 42)) + list(range(84, 120))),
    ('animations', 3, 12, list(range(42, 84))),
    ('logos', 2, 5, list(range(23, 28))),
]


OFF_NUMBERS = (3, 5, 8, 10, 12, 14, 16, 18)


def stippled(bits):
    """The insensitive symbol with the program's dot pattern XORed in."""
    out = [list(r) for r in bits]
    for y, row in enumerate(out):
        for x in range(len(row)):
            if (y % 4 == 0 and x % 4 == 0) or (y % 4 == 2 and x % 4 == 2):
                row[x] = not row[x]
    return out


def contact_sheets(entries, prefix):
    """PNG contact sheets for looking at the pictures: PREFIX-icons.png,
    PREFIX-animations.png and PREFIX-logos.png."""
    with tempfile.TemporaryDirectory() as tmp:
        for sheet, scale, cols, numbers in SHEETS:
            args = ['montage']
            for number in numbers:
                name, kind, w, h, data = entries[number]
                if kind is None:
                    continue
                src = os.path.join(OUT, '%03d_%s.%s' % (number, name, kind))
                if number in OFF_NUMBERS:
                    # as the program shows it: with the grey stipple XORed in
                    src = os.path.join(tmp, '%03d.xbm' % number)
                    with open(src, 'w') as f:
                        f.write(xbm_source(name, stippled(data), w, h))
                png = os.path.join(tmp, '%03d.png' % number)
                grey = ['-fill', '#c0c0c0', '-opaque', 'white'] if kind == 'xbm' else []
                subprocess.run(['convert', src, '-background', '#c0c0c0', '-flatten'] + grey +
                               ['-scale', '%d%%' % (scale * 100), png], check=True)
                args += ['-label', str(number), png]
            args += ['-font', SANS, '-tile', '%dx' % cols, '-geometry', '+6+6', '-pointsize', '11',
                     '-background', '#e8e8e8', '%s-%s.png' % (prefix, sheet)]
            subprocess.run(args, check=True)


def main():
    entries = build()
    write_sources(entries)
    if len(sys.argv) > 2 and sys.argv[1] == '--sheet':
        contact_sheets(entries, sys.argv[2])


if __name__ == '__main__':
    main()
