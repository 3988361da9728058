#!/usr/bin/env python3
"""Writes the hand-made hostile inputs kept beside the fuzzers' finds in tests/fuzz/.

Each file is what a fuzz target reads: for gif/, rle/ and paint/ the first byte picks the
machine and mode (see fuzz/<target>.cpp) and the rest is the picture file. Run from the
repository root: python3 tests/fuzz/recipes.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))


def pack_codes(codes):
    """LZW codes packed least significant bit first, each (code, width)."""
    out, acc, bits = bytearray(), 0, 0
    for code, width in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\x00"


def gif(screen_w, screen_h, images, colours=4):
    """images: list of (left, top, width, height, min_code_size, raster bytes)."""
    bits = max(1, (colours - 1).bit_length())
    table = bytes((i * 85) & 0xFF for i in range(3 * (1 << bits)))
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80 | (bits - 1), 0, 0) + table
    for left, top, w, h, size, raster in images:
        out += b"\x2C" + struct.pack("<HHHHB", left, top, w, h, 0) + bytes([size]) + sub_blocks(raster)
    return out + b"\x3B"


def literals(count, size=2):
    """count pixels as literal codes with a clear code before every pair, so that the
    width stays size + 1 bits."""
    clear, end, width = 1 << size, (1 << size) + 1, size + 1
    codes = []
    for i in range(count):
        if i % 2 == 0:
            codes.append((clear, width))
        codes.append((i % 3, width))
    codes.append((end, width))
    return pack_codes(codes)


def long_chains():
    """After a clear, every code is the one being defined (the string before plus its own
    first pixel), so strings grow by one pixel a code until the table is full: about
    eight million pixels from four kilobytes, with the longest chains the table allows."""
    codes, width, next_free = [(4, 3), (1, 3)], 3, 6
    while next_free < 4096:
        codes.append((next_free, width))
        next_free += 1
        if next_free >= (1 << width) and width < 12:
            width += 1
    codes.append((5, 12))
    return pack_codes(codes)


def write(folder, name, data):
    """Writes the file for the target and, without its set-up byte, for the decoder alone."""
    for target, content in ((folder, data), (folder + "_decode", data[1:])):
        os.makedirs(os.path.join(ROOT, target), exist_ok=True)
        with open(os.path.join(ROOT, target, name), "wb") as f:
            f.write(content)


VGA_256, EGA_16, CGA_4, HERCULES = b"\x00", b"\x07", b"\x09", b"\x0b"
plain = gif(16, 8, [(0, 0, 16, 8, 2, literals(128))])

for size in (0, 1, 12, 255):
    write("gif", "code-size-%d" % size, VGA_256 + gif(16, 8, [(0, 0, 16, 8, size, literals(128))]))
write("gif", "zero-width-image", VGA_256 + gif(16, 8, [(0, 0, 0, 8, 2, literals(64))]))
write("gif", "zero-height-image", EGA_16 + gif(16, 8, [(0, 0, 16, 0, 2, literals(64))]))
write("gif", "image-far-outside-the-screen",
      VGA_256 + gif(16, 8, [(65000, 65000, 1444, 3, 2, literals(4332))]))
write("gif", "image-wider-than-rows-and-taller-than-the-store",
      CGA_4 + gif(1500, 4000, [(0, 0, 1500, 4000, 2, literals(3000))]))
write("gif", "longest-chains-in-a-small-image", HERCULES + gif(64, 64, [(0, 0, 64, 64, 2, long_chains())]))
write("gif", "longest-chains-to-the-end", VGA_256 + gif(1444, 5900, [(0, 0, 1444, 5900, 2, long_chains())]))
for cut in (6, 13, 20, 30, len(plain) // 2, len(plain) - 3):
    write("gif", "file-ends-after-%d-bytes" % cut, EGA_16 + plain[:cut])

# RLE: the graphics escape with nothing after it, and one at the last byte searched
# followed by every byte value.
write("rle", "escape-g-then-end", b"\x00" + b"\x1bGH")
write("rle", "escape-g-at-byte-253-then-every-byte", b"\x01" + bytes(253) + b"\x1bGM" + bytes(range(256)) * 4)

# MacPaint: a version 2 header and no picture; repeat runs that cross every row end; a
# file cut inside a run.
header = b"\x00\x00\x00\x02" + b"\xff" * 8 + bytes(500)
write("paint", "header-without-picture", b"\x00" + header)
write("paint", "runs-across-row-ends", b"\x02" + header + b"\x81\xaa" * 30000)
write("paint", "cut-inside-a-literal-run", b"\x05" + header + b"\x7f\x01\x02")


def write_as_is(folder, name, data):
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    with open(os.path.join(ROOT, folder, name), "wb") as f:
        f.write(data)


# Scripts: NUL and control bytes in commands and names, a line longer than 255
# characters, a name longer than DOS allows, Ctrl-Z inside, no final line end.
write_as_is("script", "nul-and-control-bytes", b"F\x00PIC.GIF\r\nM\x01\r\nP\x7f\r\n\x08\x1b\r\nFPIC.GIF\r\nM8\r\n")
write_as_is("script", "line-of-300-characters", b"F" + b"A" * 299 + b"\r\nM8\r\nD" + b"9" * 298 + b"\r\n")
write_as_is("script", "ctrl-z-inside-and-no-final-line-end", b"FPIC.GIF\r\nM8\x1a\r\nQ\r\nPD")
write_as_is("script", "bare-cr-and-lf-line-ends", b"FPIC.GIF\rM1\nPD\rD0\nD-5\rD99999999999\n")

# Settings and command lines: a short and an overlong settings file, every byte value
# in a settings file, and command lines of control bytes and of one 255-character word.
write_as_is("options", "short-settings-then-control-bytes", bytes(40) + b"\x00+H\x01\x02 /\x7f #M\xff")
write_as_is("options", "every-byte-value-as-settings", bytes(range(256)) + b"\x00")
write_as_is("options", "word-of-255-characters", b"\x00" + b"X" * 255)
write_as_is("setup_load", "every-byte-value", bytes(range(256)))
write_as_is("setup_load", "all-ones", b"\xff" * 183)
