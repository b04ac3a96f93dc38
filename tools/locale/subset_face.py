#!/usr/bin/python3
"""One face of a font collection cut down to the characters given, for the game's text renderer.

    subset_face.py SOURCE.ttc FACE_INDEX CHARS_FILE OUT.otf

Needs fontTools (Debian's python3-fonttools). The vertical metrics are set to 1.0 em above and
0.25 em below the baseline, as the game's Latin face has: Noto Sans CJK's own 1.45 em lines would
make two lines of a beat's name taller than the card's name band. Ideographs stand within
-0.12..0.88 em, so nothing is cut.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    source, index, chars_file, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(chars_file, encoding="utf-8") as f:
        text = f.read()
    font = TTFont(source, fontNumber=index, lazy=False)
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = False
    options.desubroutinize = True
    options.name_IDs = ["*"]
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    upm = font["head"].unitsPerEm
    ascent, descent = round(upm * 1.0), round(upm * 0.25)
    font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap = ascent, -descent, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    font.save(out)


if __name__ == "__main__":
    main()
