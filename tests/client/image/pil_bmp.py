#!/usr/bin/python3
"""Pillow's side of the image tests: writes BMP files with Pillow's encoder and decodes them with
Pillow's decoder, so that the reader's pixels can be compared with another implementation.

  pil_bmp.py encode KIND SOURCE.ppm OUT.bmp
      KIND rgb24: 24-bit; rgba32: 32-bit with alpha 0x80 in the fourth byte;
      p8short: 8-bit with a colour table of only 12 entries
  pil_bmp.py decode IN.bmp PIXELS.raw PALETTE.raw
      PIXELS: palette indices for an 8-bit file, else red, green, blue per pixel, top row first;
      PALETTE: red, green, blue of each palette entry (empty without a palette)
"""
import sys

from PIL import Image


def encode(kind, source, out):
    image = Image.open(source)
    if kind == "rgb24":
        image.convert("RGB").save(out, "BMP")
    elif kind == "rgba32":
        image = image.convert("RGBA")
        image.putalpha(0x80)
        image.save(out, "BMP")
    elif kind == "p8short":
        image = image.convert("P", palette=Image.ADAPTIVE, colors=12)
        image.putpalette(image.getpalette()[: 12 * 3])
        image.save(out, "BMP")
    else:
        raise SystemExit("unknown kind " + kind)


def decode(source, pixels_out, palette_out):
    image = Image.open(source)
    palette = b""
    if image.mode == "P":
        palette = bytes(image.getpalette())
        data = image.tobytes()
    else:
        data = image.convert("RGB").tobytes()
    with open(pixels_out, "wb") as f:
        f.write(data)
    with open(palette_out, "wb") as f:
        f.write(palette)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "encode":
        encode(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 5 and sys.argv[1] == "decode":
        decode(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
