#!/usr/bin/env python3
"""The page runs a script as the native headless host does, on the virtual
clock (&headless) or paced by the page's clock: the same exit status and
the same captures (text and state byte for byte, screens pixel for pixel),
exec in place included; the score file stays in the browser's storage.

usage: page_test.py NATIVE_DOS_DIR WEB_SITE_DIR"""
import base64
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

import page_run

PROGRAMS = ["KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"]
SITE_FILES = ["index.html", "kestrax.js", "kestrax.wasm"]

# Into play from the main menu: the pre-game screen, the briefing, the jet.
INTO_PLAY = "1 key p\n16 screen pregame.png\n18 key Space\n22 key Enter\n31 screen play.png\n"

# (what it shows, program, script, extra page parameters)
CASES = [
    ("launcher menu, exec of the EGA game in place, its title and play", "KXSTART",
     "1 text menu.txt\n2 key E\n6 text title.txt\n6 state title.json\n8 key p\n"
     "16 screen pregame.png\n18 key Space\n22 key Enter\n30 state play.json\n31 screen play.png\n"
     "40 quit\n", "&headless"),
    ("Hercules graphics", "KXHERC", INTO_PLAY + "32 state play.json\n40 quit\n", "&headless"),
    ("EGA 640x200", "KXEGALO", INTO_PLAY + "40 quit\n", "&headless"),
    ("CGA graphics; back at the menu the run ends waiting for a key", "KXCOLOR",
     INTO_PLAY + "35 key Esc\n45 text menu.txt\n", "&headless"),
    ("paced by the page's clock, as in a window", "KXEGAHI",
     INTO_PLAY + "32 state play.json\n36 quit\n", ""),
]


def png_pixels(data):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(data[at + 4:at + 8 + length]) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise AssertionError(f"bad CRC in the {kind} chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 2, 0), f"not 8-bit RGB: {header}"
    raw = zlib.decompress(idat)
    stride, rows, previous = 3 * width, [], bytearray(3 * width)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[x] = (row[x] + guess) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def run_native(dos_dir, program, script):
    with tempfile.TemporaryDirectory(prefix="kx-native-") as folder:
        for name in PROGRAMS:
            os.symlink(os.path.join(dos_dir, name + ".EXE"), os.path.join(folder, name + ".EXE"))
        with open(os.path.join(folder, "test.script"), "w") as file:
            file.write(script)
        status = subprocess.run([f"./{program}.EXE", "--headless", "--script", "test.script"],
                                cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=300).returncode
        captures = {}
        for line in script.splitlines():
            words = line.split()
            if len(words) == 3 and words[1] in ("screen", "text", "state"):
                path = os.path.join(folder, words[2])
                if os.path.exists(path):
                    with open(path, "rb") as file:
                        captures[words[2]] = file.read()
        return status, captures


def run_web(site_dir, program, script, parameters):
    with tempfile.TemporaryDirectory(prefix="kx-site-") as folder:
        for name in SITE_FILES:
            os.symlink(os.path.join(site_dir, name), os.path.join(folder, name))
        with open(os.path.join(folder, "test.script"), "w") as file:
            file.write(script)
        server = page_run.Server(folder)
        try:
            url = f"http://127.0.0.1:{server.port}/index.html?program={program}&script=test.script{parameters}"
            state = page_run.run_page(url)
        finally:
            server.close()
    return state["exit"], dict(state["captures"]), state["log"]


class PageMatchesNativeHeadless(unittest.TestCase):
    dos_dir = site_dir = None

    def test_cases(self):
        for title, program, script, parameters in CASES:
            with self.subTest(title):
                native_status, native = run_native(self.dos_dir, program, script)
                web_status, web, log = run_web(self.site_dir, program, script, parameters)
                self.assertEqual(web_status, native_status, log)
                self.assertEqual(sorted(web), sorted(native), log)
                for name, expected in native.items():
                    if name.endswith(".png"):
                        self.assertEqual(png_pixels(base64.b64decode(web[name])),
                                         png_pixels(expected), name)
                    else:
                        self.assertEqual(web[name].encode(), expected, name)

    def test_score_file_is_kept_in_the_browser_and_shared(self):
        # Save score writes KESTRAX.SCR in KXEGAHI; after the page is gone,
        # KXCOLOR in a new page finds it in the browser's storage.
        with tempfile.TemporaryDirectory(prefix="kx-site-") as folder:
            for name in SITE_FILES:
                os.symlink(os.path.join(self.site_dir, name), os.path.join(folder, name))
            with open(os.path.join(folder, "save.script"), "w") as file:
                file.write("2 key S\n6 quit\n")
            with open(os.path.join(folder, "look.script"), "w") as file:
                file.write("2 quit\n")
            server = page_run.Server(folder)
            browser = page_run.Browser()
            try:
                base = f"http://127.0.0.1:{server.port}/index.html?headless&program="
                size = "Module.FS.analyzePath('KESTRAX.SCR').exists ? Module.FS.stat('KESTRAX.SCR').size : -1"
                before = page_run.run_page(base + "KXCOLOR&script=look.script", browser=browser, check=size)
                saved = page_run.run_page(base + "KXEGAHI&script=save.script", browser=browser, check=size)
                after = page_run.run_page(base + "KXCOLOR&script=look.script", browser=browser, check=size)
            finally:
                browser.close()
                server.close()
        self.assertEqual([before["check"], saved["check"], after["check"]], [-1, 520, 520])

    def test_png_decoder_reads_every_filter(self):
        # Rows with each of the five filters, checked against their pixels.
        pixels = [bytes([(x * 40 + y * 7) & 0xFF for x in range(9)]) for y in range(5)]
        raw = b""
        previous = bytes(9)
        for kind, row in enumerate(pixels):
            out = bytearray()
            for x in range(9):
                left = row[x - 3] if x >= 3 else 0
                up, corner = previous[x], previous[x - 3] if x >= 3 else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                paeth = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                out.append((row[x] - [0, left, up, (left + up) // 2, paeth][kind]) & 0xFF)
            raw += bytes([kind]) + bytes(out)
            previous = row
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 5, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
        self.assertEqual(png_pixels(png), (3, 5, pixels))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    PageMatchesNativeHeadless.dos_dir = os.path.abspath(sys.argv[1])
    PageMatchesNativeHeadless.site_dir = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
