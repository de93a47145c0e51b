#!/usr/bin/env python3
"""Writes every sprite of Human Wall into assets/sprites/ as hand-built SVG.

Run from anywhere: python3 tools/art/make_sprites.py [out dir]. The SVG files it writes are
committed; this script is how they were made and how to change them consistently.
To look at the result the way the game rasterises it:
    hw_svgsheet assets/sprites sheet.png 0.8     (world sprites, 80 px per world unit)
    hw_svgsheet assets/sprites ui.png 1 ui_      (interface art at reference pixels)
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chars  # noqa: E402,F401  (each module registers its sprites)
import scenery  # noqa: E402,F401
import effects  # noqa: E402,F401
import ui  # noqa: E402,F401
from svglib import SPRITES  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets",
                                                                   "sprites")
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in SPRITES.items():
        doc = fn()
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(doc.svg())
    print(f"wrote {len(SPRITES)} sprites to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
