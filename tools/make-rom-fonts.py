#!/usr/bin/python3
"""The machine's ROM fonts from Debian's fonts-pc TrueType files.

Writes src/platform/rom_fonts.cpp: the 8 x 16, 8 x 14 and 8 x 8 code page 437
fonts, all 256 glyphs each in code order, and the glyphs the 9-dot text modes
show in their place (where a 9-dot font's first eight columns differ from the
8-dot one). The outlines sit on a grid of 100 font units a pixel with only
straight, axis-parallel edges; every point is checked against that grid and
the script fails on the first one off it, so the bitmaps are exact.

  tools/make-rom-fonts.py [--fonts DIR] [--out FILE]   write the table
  tools/make-rom-fonts.py --check FILE                  compare it, exit 1 on a difference
Exit 77 when fontTools or the fonts are missing (a check skips).
"""
import argparse
import os
import sys

UNITS_PER_PIXEL = 100

# Code page 437's pictures for 00h-1Fh and 7Fh; the rest decodes as cp437.
CONTROL_PICTURES = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]

# (name in the table, file, width, height, 9-dot file or None)
FONTS = [
    ("kRomFont8x16", "Px_IBM_VGA8.ttf", 16, "Px_IBM_VGA9.ttf"),
    ("kRomFont8x14", "Px_IBM_EGA8.ttf", 14, "Px_IBM_EGA9.ttf"),
    ("kRomFont8x8", "Px_IBM_CGA.ttf", 8, None),
]


class OffGrid(Exception):
    pass


def unicode_of(code):
    if code < 0x20:
        return CONTROL_PICTURES[code]
    if code == 0x7F:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


def contours_of(font, glyph_name, path, code):
    glyf = font["glyf"]
    glyph = glyf[glyph_name]
    if glyph.isComposite():
        raise OffGrid(f"{path}: {code:02X}h ({glyph_name}) is a composite glyph")
    if glyph.numberOfContours <= 0:
        return []
    coords, ends, flags = glyph.getCoordinates(glyf)
    contours, start = [], 0
    for end in ends:
        points = []
        for k in range(start, end + 1):
            x, y = coords[k]
            if not flags[k] & 1:
                raise OffGrid(f"{path}: {code:02X}h has a curve point at ({x}, {y})")
            if x % UNITS_PER_PIXEL or y % UNITS_PER_PIXEL:
                raise OffGrid(f"{path}: {code:02X}h has a point off the pixel grid at ({x}, {y})")
            points.append((x // UNITS_PER_PIXEL, y // UNITS_PER_PIXEL))
        for k, (x0, y0) in enumerate(points):
            x1, y1 = points[(k + 1) % len(points)]
            if x0 != x1 and y0 != y1:
                raise OffGrid(f"{path}: {code:02X}h has a slanted edge ({x0}, {y0})-({x1}, {y1})")
        contours.append(points)
        start = end + 1
    return contours


def raster(path, width, height):
    """256 glyphs of height rows, each row a list of width 0/1 pixels."""
    from fontTools.ttLib import TTFont

    font = TTFont(path)
    ascent, descent = font["hhea"].ascent, -font["hhea"].descent
    if ascent + descent != height * UNITS_PER_PIXEL:
        raise OffGrid(f"{path}: the cell is not {height} pixels high")
    if ascent % UNITS_PER_PIXEL:
        raise OffGrid(f"{path}: the baseline is off the pixel grid")
    top = ascent // UNITS_PER_PIXEL
    cmap = font.getBestCmap()
    glyphs = []
    for code in range(256):
        name = cmap.get(unicode_of(code))
        if name is None:
            raise OffGrid(f"{path}: no glyph for {code:02X}h (U+{unicode_of(code):04X})")
        advance = font["hmtx"][name][0]
        if advance != width * UNITS_PER_PIXEL:
            raise OffGrid(f"{path}: {code:02X}h is {advance} units wide, not {width} pixels")
        contours = contours_of(font, name, path, code)
        for points in contours:
            for x, y in points:
                if not (0 <= x <= width and top - height <= y <= top):
                    raise OffGrid(f"{path}: {code:02X}h reaches out of its cell at ({x}, {y})")
        rows = []
        for row in range(height):
            # Pixel centres lie half a pixel off the grid, so no edge is ever hit.
            cy = top - row - 0.5
            pixels = []
            for column in range(width):
                cx = column + 0.5
                winding = 0
                for points in contours:
                    for k, (x0, y0) in enumerate(points):
                        x1, y1 = points[(k + 1) % len(points)]
                        if x0 == x1 and x0 > cx and (y0 <= cy < y1 or y1 <= cy < y0):
                            winding += 1 if y1 > y0 else -1
                pixels.append(1 if winding else 0)
            rows.append(pixels)
        glyphs.append(rows)
    return glyphs


def row_byte(pixels):
    value = 0
    for bit in pixels[:8]:
        value = (value << 1) | bit
    return value


def nine_dot_forms(path9, glyphs8, height):
    """The 9-dot font's own glyphs where they differ; its ninth column is checked."""
    glyphs9 = raster(path9, 9, height)
    forms = []
    for code, rows in enumerate(glyphs9):
        for row, pixels in enumerate(rows):
            expected = pixels[7] if 0xC0 <= code <= 0xDF else 0
            if pixels[8] != expected:
                raise OffGrid(f"{path9}: {code:02X}h row {row}: the ninth column is not the VGA's")
        first_eight = [row_byte(p) for p in rows]
        if first_eight != [row_byte(p) for p in glyphs8[code]]:
            forms.append((code, first_eight))
    return forms


def label(code):
    if 0x21 <= code <= 0x7E and chr(code) not in "\\'":
        return f"{code:02X}h '{chr(code)}'"
    return f"{code:02X}h"


def generate(font_dir):
    out = []
    out.append("// The machine's ROM fonts: code page 437 in 8 x 16, 8 x 14 and 8 x 8, and the")
    out.append("// glyphs the 9-dot text modes show in place of a few. Generated by")
    out.append("// tools/make-rom-fonts.py from Debian's fonts-pc; do not edit.")
    out.append("//")
    out.append("// The glyphs are taken from \"The Ultimate Oldschool PC Font Pack\" by VileR")
    out.append("// (https://int10h.org/oldschool-pc-fonts/), outline version (c) 2015-2016 VileR,")
    out.append("// licensed under the Creative Commons Attribution-ShareAlike 4.0 International")
    out.append("// licence (https://creativecommons.org/licenses/by-sa/4.0/): Px_IBM_VGA8,")
    out.append("// Px_IBM_VGA9, Px_IBM_EGA8, Px_IBM_EGA9 and Px_IBM_CGA, turned into bitmaps.")
    out.append('#include "platform/rom_fonts.h"')
    out.append("")
    out.append("namespace platform {")
    out.append("")
    out.append("// clang-format off")
    for name, file, height, file9 in FONTS:
        glyphs = raster(os.path.join(font_dir, file), 8, height)
        out.append("")
        out.append(f"// {file}: one byte a row, bit 7 the leftmost dot.")
        out.append(f"const std::array<uint8_t, 256 * {height}> {name} = {{")
        for code, rows in enumerate(glyphs):
            values = ", ".join(f"0x{row_byte(p):02X}" for p in rows)
            out.append(f"    {values},  // {label(code)}")
        out.append("};")
        if file9:
            forms = nine_dot_forms(os.path.join(font_dir, file9), glyphs, height)
            out.append("")
            out.append(f"// {file9}: the glyphs whose first eight columns differ from {file}.")
            out.append(f"const std::array<NineDotGlyph<{height}>, {len(forms)}> {name}NineDot = {{{{")
            for code, rows in forms:
                values = ", ".join(f"0x{v:02X}" for v in rows)
                out.append(f"    {{0x{code:02X}, {{{values}}}}},  // {label(code)}")
            out.append("}};")
    out.append("")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace platform")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/fonts/pc")
    parser.add_argument("--out", default=os.path.join(here, "..", "src", "platform", "rom_fonts.cpp"))
    parser.add_argument("--check", metavar="FILE")
    args = parser.parse_args()
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("make-rom-fonts: fontTools is not installed (python3-fonttools)", file=sys.stderr)
        return 77
    missing = [f for _, f, _, f9 in FONTS for f in (f, f9) if f and not os.path.exists(os.path.join(args.fonts, f))]
    if missing:
        print(f"make-rom-fonts: {', '.join(missing)} not in {args.fonts} (fonts-pc)", file=sys.stderr)
        return 77
    try:
        text = generate(args.fonts)
    except OffGrid as e:
        print(f"make-rom-fonts: {e}", file=sys.stderr)
        return 1
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                print(f"make-rom-fonts: {args.check} differs from what the fonts give", file=sys.stderr)
                return 1
        print(f"make-rom-fonts: {args.check} matches the fonts")
        return 0
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
