#!/usr/bin/python3
"""tools/make-rom-fonts.py refuses fonts whose outlines leave the pixel grid:
a point moved by half a pixel, a curve point and a slanted edge each fail the
run with a message naming the glyph, and nothing is written. Exit 77 (skip)
without fontTools or fonts-pc."""
import os
import shutil
import subprocess
import sys
import tempfile

FONTS = "/usr/share/fonts/pc"
FILES = ["Px_IBM_VGA8.ttf", "Px_IBM_VGA9.ttf", "Px_IBM_EGA8.ttf", "Px_IBM_EGA9.ttf", "Px_IBM_CGA.ttf"]
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make-rom-fonts.py")


def spoil(path, how):
    from fontTools.ttLib import TTFont

    font = TTFont(path)
    glyf = font["glyf"]
    glyph = glyf[font.getBestCmap()[ord("A")]]
    if how == "half a pixel":
        x, y = glyph.coordinates[0]
        glyph.coordinates[0] = (x + 50, y)
    elif how == "curve point":
        glyph.flags[1] = glyph.flags[1] & ~1
    elif how == "slanted edge":
        x, y = glyph.coordinates[1]
        glyph.coordinates[1] = (x + 100, y)
    font.save(path)


def main():
    try:
        import fontTools  # noqa: F401
    except ImportError:
        return 77
    if not all(os.path.exists(os.path.join(FONTS, f)) for f in FILES):
        return 77
    failures = 0
    for how, message in [("half a pixel", "off the pixel grid"), ("curve point", "curve point"),
                         ("slanted edge", "slanted edge")]:
        with tempfile.TemporaryDirectory() as d:
            for f in FILES:
                shutil.copy(os.path.join(FONTS, f), d)
            spoil(os.path.join(d, "Px_IBM_VGA8.ttf"), how)
            out = os.path.join(d, "rom_fonts.cpp")
            run = subprocess.run([sys.executable, SCRIPT, "--fonts", d, "--out", out], capture_output=True, text=True)
            ok = run.returncode == 1 and message in run.stderr and "41h" in run.stderr and not os.path.exists(out)
            print(f"{how}: exit {run.returncode}, {run.stderr.strip()}")
            failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
