#!/usr/bin/env python3
"""Draws a captured terminal screen as a PNG with a PC console font.

The screen comes as text from the capture tool (tests/e2e/screen_capture.cpp):

    screen COLS ROWS
    cursor COL ROW            (1-based; "cursor 0 0" when hidden)
    cell COL ROW CODEPOINT FG BG
    ...

FG and BG are the terminal's palette indices 0-15, or -1 for the
terminal's default colour. The font is a PSF (version 1 or 2, optionally
gzip-compressed) with a Unicode table, as the Linux console uses. Only the
Python standard library is needed.
"""

import argparse
import gzip
import struct
import sys
import zlib

# The 16 colours of a PC text screen, by ANSI palette index (0 black,
# 1 red, 2 green, 3 brown/yellow, 4 blue, 5 magenta, 6 cyan, 7 grey, then
# the bright ones): the VGA's own values.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG = 7
DEFAULT_BG = 0

FONT_CANDIDATES = [
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/consolefonts/default8x16.psfu.gz",
]


class FontError(Exception):
    pass


class Font:
    """A PSF bitmap font: glyph rows as integers, looked up by code point."""

    def __init__(self, width, height, glyphs, table):
        self.width = width
        self.height = height
        self.glyphs = glyphs  # list of lists of row bit patterns
        self.table = table    # code point -> glyph index

    def rows(self, codepoint):
        """The glyph's rows, leftmost pixel in the highest bit; None when missing."""
        if codepoint == 0x20 or codepoint == 0:
            return [0] * self.height
        index = self.table.get(codepoint)
        if index is None:
            return None
        return self.glyphs[index]


def _split_glyphs(data, offset, count, height, row_bytes):
    size = height * row_bytes
    if offset + count * size > len(data):
        raise FontError("font file is shorter than its glyphs")
    glyphs = []
    for g in range(count):
        base = offset + g * size
        glyph = []
        for r in range(height):
            chunk = data[base + r * row_bytes: base + (r + 1) * row_bytes]
            glyph.append(int.from_bytes(chunk, "big"))
        glyphs.append(glyph)
    return glyphs, offset + count * size


def _psf1(data):
    mode, height = data[2], data[3]
    count = 512 if mode & 0x01 else 256
    glyphs, at = _split_glyphs(data, 4, count, height, 1)
    table = {}
    if mode & 0x06:
        for index in range(count):
            in_sequence = False
            while True:
                if at + 2 > len(data):
                    raise FontError("unicode table ends early")
                (u,) = struct.unpack_from("<H", data, at)
                at += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True  # combining sequences: not single glyphs
                if not in_sequence:
                    table.setdefault(u, index)
    return Font(8, height, glyphs, table)


def _psf2(data):
    (_magic, _version, header, flags, count, size, height, width) = struct.unpack_from("<8I", data, 0)
    row_bytes = (width + 7) // 8
    if size != row_bytes * height:
        raise FontError("glyph size does not match its width and height")
    glyphs, at = _split_glyphs(data, header, count, height, row_bytes)
    table = {}
    if flags & 0x01:
        for index in range(count):
            end = data.index(b"\xff", at)
            entry = data[at:end]
            at = end + 1
            singles = entry.split(b"\xfe")[0]  # what follows 0xFE are sequences
            for ch in singles.decode("utf-8", errors="replace"):
                table.setdefault(ord(ch), index)
    # PSF2 rows are padded on the right; shift so bit (width-1) is the left.
    pad = row_bytes * 8 - width
    glyphs = [[row >> pad for row in g] for g in glyphs]
    return Font(width, height, glyphs, table)


def load_font(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        font = _psf1(data)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        font = _psf2(data)
    else:
        raise FontError(f"{path}: not a PSF font")
    if not font.table:
        raise FontError(f"{path}: the font has no Unicode table")
    return font


def parse_screen(lines):
    cols = rows = None
    cursor = (0, 0)
    cells = {}
    for number, line in enumerate(lines, 1):
        parts = line.split()
        if not parts:
            continue
        try:
            if parts[0] == "screen":
                cols, rows = int(parts[1]), int(parts[2])
            elif parts[0] == "cursor":
                cursor = (int(parts[1]), int(parts[2]))
            elif parts[0] == "cell":
                col, row, cp, fg, bg = (int(p) for p in parts[1:6])
                cells[(col, row)] = (cp, fg, bg)
            else:
                raise ValueError(parts[0])
        except (ValueError, IndexError) as e:
            raise ValueError(f"line {number}: cannot read {line.strip()!r} ({e})") from None
    if cols is None:
        raise ValueError("no 'screen' line")
    return cols, rows, cursor, cells


def colour(index, default):
    return index if 0 <= index <= 15 else default


def render(cols, rows, cursor, cells, font):
    """The picture as rows of palette indices; also the code points the font lacks."""
    w, h = font.width, font.height
    pixels = [bytearray(cols * w) for _ in range(rows * h)]
    missing = set()
    fallback = font.rows(0xFFFD) or font.rows(ord("?"))
    for row in range(1, rows + 1):
        for col in range(1, cols + 1):
            cp, fg, bg = cells.get((col, row), (0x20, -1, -1))
            fg, bg = colour(fg, DEFAULT_FG), colour(bg, DEFAULT_BG)
            glyph = font.rows(cp)
            if glyph is None:
                missing.add(cp)
                glyph = fallback
            if (col, row) == cursor:
                # The PC's underline cursor: the two lowest scan lines but one.
                glyph = list(glyph)
                for line in (h - 3, h - 2):
                    glyph[line] = (1 << w) - 1
            for y in range(h):
                bits = glyph[y]
                out = pixels[(row - 1) * h + y]
                x0 = (col - 1) * w
                for x in range(w):
                    out[x0 + x] = fg if bits & (1 << (w - 1 - x)) else bg
    return pixels, missing


def png(pixels, palette):
    """An 8-bit palette PNG of the given rows of indices."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(line) for line in pixels)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(c) for c in palette))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("screen", help="the capture tool's output ('-' for standard input)")
    ap.add_argument("png", help="the picture to write")
    ap.add_argument("--font", help="a PSF font with a Unicode table (default: the first of "
                    + ", ".join(FONT_CANDIDATES) + " that exists)")
    args = ap.parse_args(argv)

    font_path = args.font
    if font_path is None:
        import os
        font_path = next((p for p in FONT_CANDIDATES if os.path.exists(p)), None)
        if font_path is None:
            print("render_screen: no console font found; install one with "
                  "'scripts/install-deps.sh screenshot'", file=sys.stderr)
            return 1
    try:
        font = load_font(font_path)
    except (OSError, FontError, struct.error, ValueError) as e:
        print(f"render_screen: {e}", file=sys.stderr)
        return 1

    try:
        if args.screen == "-":
            screen = parse_screen(sys.stdin.read().splitlines())
        else:
            with open(args.screen, encoding="ascii") as f:
                screen = parse_screen(f.read().splitlines())
    except (OSError, ValueError) as e:
        print(f"render_screen: {args.screen}: {e}", file=sys.stderr)
        return 1

    pixels, missing = render(*screen, font)
    if missing:
        listed = " ".join(f"U+{cp:04X}" for cp in sorted(missing))
        print(f"render_screen: the font has no glyph for {listed}", file=sys.stderr)
        return 1
    with open(args.png, "wb") as f:
        f.write(png(pixels, PALETTE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
