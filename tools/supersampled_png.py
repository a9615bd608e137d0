"""Small drawing helpers the picture scripts share: a picture is a shade(u, v) function rendered with
supersampling into RGBA bytes and written as a PNG. Import it from a script in tools/:
    from supersampled_png import render, write_png
"""
import struct
import zlib

SS = 4  # 4 x 4 samples per pixel


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade):
    """shade(u, v) -> (r, g, b, a) in 0..1 for u, v in 0..1 (v down); averaged over SS x SS."""
    out = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade((x + (sx + 0.5) / SS) / w, (y + (sy + 0.5) / SS) / h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (SS * SS)
            if a > 0:
                out += [int(255 * min(1, acc[i] / acc[3]) + 0.5) for i in range(3)] + [int(255 * a + 0.5)]
            else:
                out += [0, 0, 0, 0]
    return out
