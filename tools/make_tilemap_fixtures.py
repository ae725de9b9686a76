#!/usr/bin/env python3
"""Writes the small tile-map fixtures of the engine tests into tests/data/tilemap.

tiles.png   32 x 16 pixels: 4 x 2 tiles of 8 x 8, tile k a flat colour
            (30 (k + 1), 255 - 30 k, 60).
cells-*.tmx one 3 x 2 layer [0, 5, 0 / 7, 0, 6] as gzip, zlib and plain base64.
external.tmx and external.tsx: a tileset kept in its own file.
atlas-map.tga  a 3 x 2, 24-bit map for the tile-map atlas.
xxe.tmx, huge.tmx, truncated.tmx: damaged or hostile maps.
"""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "tilemap")


def tile_colour(k):
    return (30 * (k + 1), 255 - 30 * k, 60)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) + b"\xff" for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def cells_bytes(cells):
    return b"".join(struct.pack("<I", c) for c in cells)


CELLS = [0, 5, 0, 7, 0, 6]
TILESET = ('  <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">\n'
           '    <image source="tiles.png" width="32" height="16"/>\n'
           '  </tileset>\n')


def tmx(layer_data, tileset=TILESET, width=3, height=2, extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<map version="1.0" orientation="orthogonal" width="{width}" height="{height}" '
            'tilewidth="8" tileheight="8">\n' + tileset +
            f'  <layer name="ground" width="{width}" height="{height}">\n' + layer_data +
            '  </layer>\n' + extra + '</map>\n')


def data_element(raw, compression):
    attrs = 'encoding="base64"'
    if compression == "gzip":
        raw = gzip.compress(raw, mtime=0)
        attrs += ' compression="gzip"'
    elif compression == "zlib":
        raw = zlib.compress(raw)
        attrs += ' compression="zlib"'
    text = base64.b64encode(raw).decode()
    return f'    <data {attrs}>\n      {text}\n    </data>\n'


def tga(width, height, pixels_bgr, descriptor=0):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, descriptor)
    return header + b"".join(bytes(p) for p in pixels_bgr)


def write(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(OUT, name), mode) as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("tiles.png", png(32, 16, lambda x, y: tile_colour((y // 8) * 4 + x // 8)))
    raw = cells_bytes(CELLS)
    for compression in ("gzip", "zlib", "plain"):
        write(f"cells-{compression}.tmx", tmx(data_element(raw, compression)))

    write("external.tsx", '<?xml version="1.0" encoding="UTF-8"?>\n'
          '<tileset name="outside" tilewidth="8" tileheight="8">\n'
          '  <image source="tiles.png" width="32" height="16"/>\n'
          '  <tile id="2"><properties><property name="kind" value="door"/></properties></tile>\n'
          '</tileset>\n')
    write("external.tmx", tmx(data_element(cells_bytes([0, 15, 0, 17, 0, 16]), "zlib"),
                              tileset='  <tileset firstgid="11" source="external.tsx"/>\n'))

    # Bottom row first: r = 1, 0, 2 / 0, 5, 0 with distinct green and blue.
    bottom = [(11, 10, 1), (0, 0, 0), (21, 20, 2)]
    top = [(0, 0, 0), (51, 50, 5), (0, 0, 0)]
    write("atlas-map.tga", tga(3, 2, bottom + top))

    write("xxe.tmx", '<?xml version="1.0"?>\n'
          '<!DOCTYPE map [<!ENTITY secret SYSTEM "file:///etc/passwd">]>\n'
          '<map version="1.0" orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">\n'
          + TILESET + '  <layer name="&secret;" width="1" height="1"/>\n</map>\n')
    write("huge.tmx", tmx(data_element(raw, "zlib"), width=2000000000, height=2000000000))
    full = data_element(zlib.compress(cells_bytes(list(range(1, 7)) * 100)), "plain")
    cut = full[:len(full) // 2] + "\n    </data>\n"
    write("truncated.tmx", tmx(cut.replace('encoding="base64"', 'encoding="base64" compression="zlib"'),
                               width=30, height=20))


if __name__ == "__main__":
    main()
