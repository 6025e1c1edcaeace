#!/usr/bin/env python3
"""Draws the web app's icons into web/icons/: a slingshot before a gate, on a dusk sky.

Needs Pillow (Debian's python3-pil): /usr/bin/python3 tools/web/make_icons.py
The icons are committed; run this again only to change them.
"""
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "web", "icons")
SKY_TOP = (29, 36, 51)
SKY_BOTTOM = (58, 82, 120)
GRASS = (76, 191, 89)
WOOD = (150, 98, 55)
WOOD_DARK = (104, 66, 36)
STONE = (196, 196, 204)
STONE_DARK = (136, 136, 148)
BAND = (226, 70, 60)


def draw(size, maskable):
    s = 4 * size  # drawn large, scaled down for smooth edges
    img = Image.new("RGB", (s, s), SKY_TOP)
    d = ImageDraw.Draw(img)
    for y in range(s):
        t = y / (s - 1)
        d.line([(0, y), (s, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM)))
    # A maskable icon keeps its art inside the middle 80 % circle that every launcher shows.
    k = 0.72 if maskable else 1.0
    ox = oy = s * (1 - k) / 2

    def p(x, y):
        return (ox + x * s * k, oy + y * s * k)

    def box(x0, y0, x1, y1):
        return [p(x0, y0), p(x1, y1)]

    d.ellipse(box(-0.2, 0.74, 1.2, 1.3), fill=GRASS)
    # the gate: a stone arch with a wooden door
    d.rectangle(box(0.52, 0.22, 0.92, 0.80), fill=STONE_DARK)
    d.rectangle(box(0.55, 0.25, 0.89, 0.80), fill=STONE)
    for i in range(4):
        x = 0.52 + i * 0.12
        d.rectangle(box(x, 0.16, x + 0.07, 0.24), fill=STONE)
    d.pieslice(box(0.61, 0.40, 0.83, 0.62), 180, 360, fill=WOOD_DARK)
    d.rectangle(box(0.61, 0.51, 0.83, 0.80), fill=WOOD_DARK)
    d.rectangle(box(0.64, 0.53, 0.80, 0.80), fill=WOOD)
    # the slingshot: a Y of wood with its band pulled back and a stone in it
    w = 0.055
    d.line([p(0.30, 0.90), p(0.30, 0.60)], fill=WOOD_DARK, width=round(w * s * k * 1.3))
    d.line([p(0.30, 0.62), p(0.16, 0.38)], fill=WOOD_DARK, width=round(w * s * k))
    d.line([p(0.30, 0.62), p(0.44, 0.38)], fill=WOOD_DARK, width=round(w * s * k))
    d.line([p(0.16, 0.40), p(0.24, 0.60), p(0.44, 0.40)], fill=BAND, width=round(0.02 * s * k), joint="curve")
    d.ellipse(box(0.19, 0.55, 0.29, 0.65), fill=STONE)
    img = img.resize((size, size), Image.LANCZOS)
    if not maskable:
        # a rounded square for the icons shown as they are
        mask = Image.new("L", (s, s), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, s - 1, s - 1], radius=s * 0.18, fill=255)
        rgba = img.convert("RGBA")
        rgba.putalpha(mask.resize((size, size), Image.LANCZOS))
        return rgba
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, size, maskable in [("icon-180.png", 180, True), ("icon-192.png", 192, False),
                                 ("icon-512.png", 512, False), ("icon-maskable-512.png", 512, True)]:
        draw(size, maskable).save(os.path.join(OUT, name), optimize=True)
        print("wrote", os.path.join("web", "icons", name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
