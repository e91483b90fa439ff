#!/usr/bin/env python3
"""Makes the plug-in's embedded font files from the fonts of Debian's packages.

The interface face (Inter SemiBold) gets the names under which the interface refers to it
("Inter" / "SemiBold") and maps the private-use code point U+E131 to its own warning-sign
glyph, so that the warning icon of the tooltips shows in text drawn with it. The other faces
are copied as they are. Output files are written only when their content changed, so an
unchanged re-run does not trigger a rebuild.

usage: prepare_fonts.py --inter SRC --note SRC --mono SRC --out DIR
"""

import argparse
import io
import os
import shutil
import sys

from fontTools.ttLib import TTFont

WARNING_ICON = 0xE131
WARNING_SIGN = 0x26A0

INTER_NAMES = {
    1: "Inter SemiBold",   # legacy family
    2: "Regular",          # legacy subfamily
    4: "Inter SemiBold",   # full name
    16: "Inter",           # typographic family
    17: "SemiBold",        # typographic subfamily
}


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def prepare_inter(src, dst):
    font = TTFont(src, recalcTimestamp=False)
    cmap = font.getBestCmap()
    if WARNING_SIGN not in cmap:
        sys.exit(f"prepare_fonts: {src} has no warning sign (U+{WARNING_SIGN:04X}) to map")
    warning_glyph = cmap[WARNING_SIGN]

    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[WARNING_ICON] = warning_glyph

    name_table = font["name"]
    for name_id, text in INTER_NAMES.items():
        name_table.removeNames(nameID=name_id)
        name_table.setName(text, name_id, 3, 1, 0x409)

    out = io.BytesIO()
    font.save(out)
    write_if_changed(dst, out.getvalue())


def copy_font(src, dst):
    with open(src, "rb") as f:
        write_if_changed(dst, f.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--inter", required=True)
    parser.add_argument("--note", required=True)
    parser.add_argument("--mono", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    prepare_inter(args.inter, os.path.join(args.out, "Inter-SemiBold.otf"))
    copy_font(args.note, os.path.join(args.out, os.path.basename(args.note)))
    copy_font(args.mono, os.path.join(args.out, os.path.basename(args.mono)))


if __name__ == "__main__":
    main()
