#!/usr/bin/python3
"""Derives "Poppins Tabular" from Poppins: the same outlines with the ten digits on one common advance
width, centred, so that numbers in tables and figures line up. Poppins has no `tnum` feature and
Qt 6.4 cannot switch font features, hence a derived family (the OFL allows it; Poppins reserves no
font name). Needs Debian's python3-fonttools.

    /usr/bin/python3 resources/tools/make_tabular_fonts.py resources/fonts
"""
import os
import sys

from fontTools.ttLib import TTFont

WEIGHTS = ["Regular", "Medium", "SemiBold"]
DIGITS = "0123456789"


def derive(src, dst):
    font = TTFont(src)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    names = [cmap[ord(c)] for c in DIGITS]
    width = max(hmtx[n][0] for n in names)
    for name in names:
        advance, lsb = hmtx[name]
        shift = (width - advance) // 2
        glyph = glyf[name]
        if glyph.isComposite():
            for component in glyph.components:
                component.x += shift
        elif glyph.numberOfContours > 0:
            glyph.coordinates.translate((shift, 0))
        glyph.recalcBounds(glyf)
        hmtx[name] = (width, lsb + shift)
    # Digits must not be kerned against each other once they share a width; the program also turns
    # kerning off for this family, which covers the GPOS pairs.
    table = font["name"]
    style = os.path.basename(src).split("-", 1)[1].rsplit(".", 1)[0]
    family = "Poppins Tabular"
    for record in table.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = f"{family} {style}" if style != "Regular" else family
        elif record.nameID == 6:
            record.string = f"PoppinsTabular-{style}"
        elif record.nameID == 3:
            record.string = f"{family} {style}"
    font.save(dst)
    print(f"wrote {dst} (digit width {width})")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/fonts"
    for weight in WEIGHTS:
        derive(os.path.join(folder, f"Poppins-{weight}.ttf"), os.path.join(folder, f"PoppinsTabular-{weight}.ttf"))


if __name__ == "__main__":
    main()
