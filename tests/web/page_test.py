#!/usr/bin/env python3
"""The page runs a script as the native headless host does, on the virtual
clock (&headless) or paced by the page's clock: the same exit status and
the same captures (text and state byte for byte, screens pixel for pixel),
exec in place included; the score file stays in the browser's storage, at
once after a save; the sound worklet plays the frames of a --wav file; the
player's files (score table, recordings) go out and come back; the page
works offline after one visit. It runs the quick saves' tests too
(page_states_test.py), and those of files from anyone (page_strangers_test.py),
loads served from snapshots of the machine (page_snapshots_test.py).

usage: page_test.py NATIVE_DOS_DIR WEB_SITE_DIR"""
import base64
import contextlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import page_run

PROGRAMS = ["KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"]
SITE_FILES = ["index.html", "kestrax.js", "kestrax.wasm", "sound_worklet.js", "manifest.webmanifest",
              "icon-192.png", "icon-512.png", "sw.js"]
# Chromium lets the page's sound start without a key or click, as after a
# player's first key.
SOUND_ALLOWED = ["--autoplay-policy=no-user-gesture-required"]

# Into play from the main menu: the pre-game screen, the briefing, the jet.
INTO_PLAY = "1 key p\n16 screen pregame.png\n18 key Space\n22 key Enter\n31 screen play.png\n"

# Resolves once the page's program runs.
WAIT_RUNNING = """new Promise(function (done) { const timer = setInterval(function () {
  if (window.Module && Module.kxPage && Module.kxPage.running) { clearInterval(timer); done(true); } }, 20); })"""
# (pause before, code, key, text, key code): into play and a shot.
KEYS_TYPED = [(0.2, "KeyP", "p", "p", 80), (0.9, "Space", " ", " ", 32), (0.3, "Enter", "Enter", "\r", 13),
              (0.4, "ArrowUp", "ArrowUp", "", 38), (0.2, "Space", " ", " ", 32)]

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


def run_native(dos_dir, program, script, options=(), outputs=()):
    """Exit status and captures of a native headless run; `outputs`: more
    files to read back (the names `options` gave)."""
    with tempfile.TemporaryDirectory(prefix="kx-native-") as folder:
        for name in PROGRAMS:
            os.symlink(os.path.join(dos_dir, name + ".EXE"), os.path.join(folder, name + ".EXE"))
        with open(os.path.join(folder, "test.script"), "w") as file:
            file.write(script)
        status = subprocess.run([f"./{program}.EXE", "--headless", "--script", "test.script",
                                 *options], cwd=folder, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=300).returncode
        captures = {}
        for line in script.splitlines():
            words = line.split()
            if len(words) == 3 and words[1] in ("screen", "text", "state"):
                path = os.path.join(folder, words[2])
                if os.path.exists(path):
                    with open(path, "rb") as file:
                        captures[words[2]] = file.read()
        for name in outputs:
            with open(os.path.join(folder, name), "rb") as file:
                captures[name] = file.read()
        return status, captures


@contextlib.contextmanager
def served_site(site_dir, files=None):
    """The page's files and `files` ({name: text}) served from a folder:
    (folder, server, base address)."""
    with tempfile.TemporaryDirectory(prefix="kx-site-") as folder:
        for name in SITE_FILES:
            os.symlink(os.path.join(site_dir, name), os.path.join(folder, name))
        for name, text in (files or {}).items():
            with open(os.path.join(folder, name), "w") as file:
                file.write(text)
        server = page_run.Server(folder)
        try:
            yield folder, server, f"http://127.0.0.1:{server.port}/"
        finally:
            server.close()


def wait_for_download(path):
    """Waits up to 10 s for the browser to put a download at `path`."""
    for _ in range(100):
        if os.path.exists(path):
            return
        time.sleep(0.1)


def run_web(site_dir, program, script, parameters, flags=()):
    with served_site(site_dir, {"test.script": script}) as (_, _, base):
        state = page_run.run_page(
            f"{base}index.html?program={program}&script=test.script{parameters}", flags=flags)
    return state["exit"], dict(state["captures"]), state["log"]


def wav_frames(data):
    """The data chunk of a WAV file."""
    at = 12
    while at < len(data):
        kind, length = struct.unpack("<4sI", data[at:at + 8])
        if kind == b"data":
            return data[at + 8:at + 8 + length]
        at += 8 + length + (length & 1)
    raise AssertionError("no data chunk")


def score_table(entries):
    """A score file: (score, name) best first, names filled with dots."""
    out = b""
    for score, name in entries:
        out += struct.pack("<H", score) + name.ljust(25, ".").encode() + b"\0" * 25
    return out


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

    def test_a_save_survives_a_reload_made_right_after_it(self):
        # The page stores the game's folder as soon as the file is written,
        # not some time later: the tab is closed 20 ms after the score file
        # is complete (the browser needs a few ms to commit a write; a page
        # that stored only every few seconds loses the save).
        size = "Module.FS.analyzePath('KESTRAX.SCR').exists ? Module.FS.stat('KESTRAX.SCR').size : -1"
        written = """new Promise(function (done) {
          const timer = setInterval(function () {
            const FS = window.Module && Module.FS;
            if (FS && FS.analyzePath('/kestrax/KESTRAX.SCR').exists && FS.stat('/kestrax/KESTRAX.SCR').size === 520) {
              clearInterval(timer); done(true); }
          }, 1); })"""
        with served_site(self.site_dir, {"save.script": "2 key S\n", "look.script": "2 quit\n"}) as (_, _, base):
            browser = page_run.Browser()
            try:
                target, session = browser.open(base + "index.html?program=KXEGAHI&script=save.script")
                self.assertTrue(browser.evaluate(session, written, wait=True))
                time.sleep(0.02)
                browser.call("Target.closeTarget", targetId=target)
                after = page_run.run_page(base + "index.html?headless&program=KXCOLOR&script=look.script",
                                          browser=browser, check=size)
            finally:
                browser.close()
        self.assertEqual(after["check"], 520)

    def test_the_sound_worklet_takes_the_frames_of_a_wav_file_each_once_in_order(self):
        # The same script natively with --wav and in the page with its
        # sound running from the start: every frame the worklet took is the
        # WAV file's, from where the page's stream began to the end.
        script = INTO_PLAY + "32 key Space\n34 key Space\n36 key Space\n44 quit\n"
        _, native = run_native(self.dos_dir, "KXEGAHI", script, ["--wav", "sound.wav"], ["sound.wav"])
        status, web, log = run_web(self.site_dir, "KXEGAHI", script, "&soundcheck", SOUND_ALLOWED)
        self.assertEqual(status, 0, log)
        expected = wav_frames(native["sound.wav"])
        stream = json.loads(web["sound.json"])
        taken = base64.b64decode(web["sound.raw"])
        self.assertEqual((stream["streams"], stream["queued"]), (1, 0), log)
        self.assertLess(stream["before"] * 4, len(expected) // 4, "the sound began late")
        self.assertEqual(len(taken), len(expected) - stream["before"] * 4)
        self.assertTrue(taken == expected[stream["before"] * 4:], "the frames differ")

    def test_in_play_the_page_shows_only_finished_pictures(self):
        # A picture is put when the program halts (it finished one), or
        # after 50 ms of work without a halt: a frame of play takes far
        # less, so 120 ticks of flying and firing put at most 120 pictures
        # (none half drawn at the start of a tick's work).
        play = ["1 key p", "10 key Space", "14 key Enter", "19 key Right", "22 key Up"]
        script = "\n".join(play + [f"{t} key Space" for t in range(25, 120, 4)] + ["120 quit"]) + "\n"
        with served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=test.script",
                                      check="Module.kxPage.shown")
        self.assertEqual(state["exit"], 0, state["log"])
        self.assertLessEqual(state["check"], 120)

    def test_no_fm_output_is_made_until_the_sound_may_start(self):
        # Without a key or click the browser holds the sound back, and the
        # machine makes none: the chip starts with the stream at the first
        # click, from the card's registers as they are, each frame it makes
        # taken once. The game sees the same card throughout: the same
        # captures as natively.
        script = INTO_PLAY + "32 state play.json\n36 quit\n"

        def click(browser, session):
            browser.evaluate(session, WAIT_RUNNING, wait=True)
            time.sleep(0.5)
            for kind in ("mousePressed", "mouseReleased"):
                browser.call("Input.dispatchMouseEvent", session, type=kind, x=300, y=200,
                             button="left", clickCount=1)

        _, native = run_native(self.dos_dir, "KXEGAHI", script)
        with served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=test.script&soundcheck",
                                      during=click)
        web, log = dict(state["captures"]), state["log"]
        self.assertEqual(state["exit"], 0, log)
        self.assertEqual(web["play.json"].encode(), native["play.json"], log)
        stream = json.loads(web["sound.json"])
        self.assertEqual((stream["streams"], stream["before"], stream["queued"]), (1, 0, 0), log)
        self.assertGreater(stream["made"], 0)
        self.assertEqual(len(base64.b64decode(web["sound.raw"])), 4 * stream["made"])

    def test_a_replay_faster_than_x1_makes_no_fm_output_and_sounds_again_at_x1(self):
        # Watched at x1, then x2 (the sound stops and the chip with it: no
        # frames are made), then x1 again: a second stream, which the chip,
        # started afresh from the card's registers, fills with play's drone.
        # The game runs as natively throughout.
        script = ("program KXEGAHI\n" + INTO_PLAY + "40 key Up Up Right\n80 key Space\n"
                  "120 key Space\n150 state end.json\n160 quit\n")
        _, native = run_native(self.dos_dir, "KXEGAHI", script)

        def steer(browser, session):
            browser.evaluate(session, WAIT_RUNNING, wait=True)
            for code, number, wait in (("F10", 121, 1.0), ("F9", 120, 1.5)):
                time.sleep(wait)
                browser.press(session, code, code, number)

        with served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=test.script&soundcheck",
                                      during=steer, flags=SOUND_ALLOWED)
        web, log = dict(state["captures"]), state["log"]
        self.assertEqual(state["exit"], 0, log)
        self.assertEqual(web["end.json"].encode(), native["end.json"], log)
        stream = json.loads(web["sound.json"])
        self.assertEqual(stream["streams"], 2, log)
        whole_run = 160 * 65536 * 49716 // 1193182
        self.assertLess(stream["made"], whole_run - 49716, "the chip ran while nobody listened")
        last = base64.b64decode(web["sound.raw"])
        self.assertTrue(any(last), "silence after the return to x1")

    def test_the_score_table_goes_out_and_comes_back_checked(self):
        # Downloaded byte for byte; loaded back only when it is a table the
        # game wrote, else refused with the old table kept. On the way, the
        # screenshot button's picture.
        ace = score_table([(9999, "ACE")] + [(500, "")] * 9)
        refused = [
            ("short", ace[:519]),
            ("long", ace + b"\0"),
            ("not best first", score_table([(500, ""), (9999, "ACE")] + [(500, "")] * 8)),
            ("a name cut short", ace[:10] + b"\0" + ace[11:]),
            ("a name too long", ace[:27] + b"." + ace[28:]),
        ]
        with served_site(self.site_dir, {"save.script": "2 key S\n",
                                             "review.script": "2 key R\n12 text review.txt\n14 quit\n"}) as (folder, _, base):
            downloads = os.path.join(folder, "downloads")
            os.mkdir(downloads)
            browser = page_run.Browser()
            try:
                browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
                _, session = browser.open(base + "index.html?program=KXEGAHI&script=save.script")
                browser.evaluate(session, """new Promise(function (done) { const timer = setInterval(function () {
                  if (window.Module && Module.FS && Module.FS.analyzePath('/kestrax/KESTRAX.SCR').exists) {
                    clearInterval(timer); done(); } }, 20); })""", wait=True)
                table = "Array.from(Module.FS.readFile('/kestrax/KESTRAX.SCR'))"
                saved = bytes(browser.evaluate(session, table))
                # The screenshot button's picture: the menu as a screen
                # capture shows it, at the adapter's own size.
                time.sleep(0.5)
                shot = bytes(browser.evaluate(session, "Array.from(Module.kxPage.screenshot())"))
                browser.evaluate(session, "document.getElementById('scores-export').click()")
                path = os.path.join(downloads, "KESTRAX.SCR")
                wait_for_download(path)
                with open(path, "rb") as file:
                    self.assertEqual(file.read(), saved)

                document = browser.call("DOM.getDocument", session)["root"]["nodeId"]
                picker = browser.call("DOM.querySelector", session, nodeId=document,
                                      selector="#scores-import")["nodeId"]
                def load(data):
                    upload = os.path.join(folder, "upload.scr")
                    with open(upload, "wb") as file:
                        file.write(data)
                    browser.call("DOM.setFileInputFiles", session, nodeId=picker, files=[upload])
                    time.sleep(0.5)
                    return (bytes(browser.evaluate(session, table)),
                            browser.evaluate(session, "document.getElementById('scores-said').textContent"))
                self.assertEqual(load(ace)[0], ace)
                for title, data in refused:
                    with self.subTest(title):
                        kept, said = load(data)
                        self.assertEqual(kept, ace)
                        self.assertIn("Not loaded", said)
                # The game reads the table loaded.
                review = page_run.run_page(base + "index.html?headless&program=KXEGAHI&script=review.script",
                                           browser=browser)
            finally:
                browser.close()
        _, native = run_native(self.dos_dir, "KXEGAHI", "2 key S\n10 screen menu.png\n12 quit\n")
        self.assertEqual(png_pixels(shot), png_pixels(native["menu.png"]))
        text = dict(review["captures"])["review.txt"]
        self.assertIn("ACE......", text)
        self.assertIn("9999", text)

    def test_the_page_is_an_installable_app(self):
        # The manifest is JSON that names icons that exist at their sizes;
        # the service worker keeps every file of the page.
        with open(os.path.join(self.site_dir, "manifest.webmanifest")) as file:
            manifest = json.load(file)
        self.assertEqual((manifest["display"], manifest["orientation"], manifest["background_color"]),
                         ("fullscreen", "landscape", "#000000"))
        self.assertTrue(manifest["icons"])
        for icon in manifest["icons"]:
            with open(os.path.join(self.site_dir, icon["src"]), "rb") as file:
                data = file.read()
            width, height = struct.unpack(">II", data[16:24])
            self.assertEqual(f"{width}x{height}", icon["sizes"], icon["src"])
        with open(os.path.join(self.site_dir, "sw.js")) as file:
            worker = file.read()
        for name in SITE_FILES:
            if name != "sw.js":
                self.assertIn(f"'{name}'", worker)

    def test_after_one_visit_the_page_plays_with_the_server_gone(self):
        # The first visit leaves the page's files with the service worker;
        # with the server stopped the page loads and plays a recording.
        script = INTO_PLAY + "32 state play.json\n36 quit\n"
        native_status, native = run_native(self.dos_dir, "KXEGAHI", script)
        browser = page_run.Browser()
        try:
            with served_site(self.site_dir) as (_, _, base):
                _, session = browser.open(base + "index.html?program=KXEGAHI")
                self.assertTrue(browser.evaluate(
                    session, "navigator.serviceWorker.ready.then(function () { return true; })", wait=True))
            # The server is gone: the same address, answered by the worker.
            _, session = browser.open(base + "index.html?program=KXEGAHI")
            time.sleep(1)
            browser.evaluate(session, f"""sessionStorage.setItem('kestrax-replay', {json.dumps(script)});
                location.href = {json.dumps(base + 'index.html?program=KXEGAHI&replay&headless')};""")
            state = page_run.wait_for_exit(browser, session)
        finally:
            browser.close()
        self.assertEqual(state["exit"], native_status, state["log"])
        self.assertSameCaptures(dict(state["captures"]), native, state["log"])

    def assertSameCaptures(self, web, native, log=""):
        self.assertEqual(sorted(web), sorted(native), log)
        for name, expected in native.items():
            if name.endswith(".png"):
                self.assertEqual(png_pixels(base64.b64decode(web[name])), png_pixels(expected), name)
            else:
                self.assertEqual(web[name].encode(), expected, name)

    def test_recordings_cross_over_between_the_window_and_the_page(self):
        captures = "30 screen a.png\n30 state a.json\n60 screen b.png\n60 state b.json\n70 quit\n"
        with self.subTest("recorded natively, played in the page from a chosen file"):
            script = "1 key p\n18 key Space\n22 key Enter\n25 key Up\n27 key Space\n" + captures
            _, native = run_native(self.dos_dir, "KXEGAHI", script, ["--record", "rec.txt"], ["rec.txt"])
            recording = native.pop("rec.txt")
            with served_site(self.site_dir) as (folder, _, base):
                with open(os.path.join(folder, "rec.txt"), "wb") as file:
                    file.write(recording)
                browser = page_run.Browser()
                try:
                    _, session = browser.open(base + "index.html?program=KXSTART")
                    browser.evaluate(session, WAIT_RUNNING, wait=True)
                    document = browser.call("DOM.getDocument", session)["root"]["nodeId"]
                    picker = browser.call("DOM.querySelector", session, nodeId=document,
                                          selector="#replay")["nodeId"]
                    browser.call("DOM.setFileInputFiles", session, nodeId=picker,
                                 files=[os.path.join(folder, "rec.txt")])
                    state = page_run.wait_for_exit(browser, session)
                finally:
                    browser.close()
            self.assertSameCaptures(dict(state["captures"]), native, state["log"])
        with self.subTest("recorded in the page from its keyboard, played natively"):
            with served_site(self.site_dir, {"caps.script": captures}) as (_, _, base):
                def type_keys(browser, session):
                    browser.evaluate(session, WAIT_RUNNING, wait=True)
                    for pause, code, key, text, number in KEYS_TYPED:
                        time.sleep(pause)
                        for kind in ("keyDown", "keyUp"):
                            browser.call("Input.dispatchKeyEvent", session, type=kind, code=code,
                                         key=key, text=text if kind == "keyDown" else "",
                                         windowsVirtualKeyCode=number)
                state = page_run.run_page(base + "index.html?program=KXEGAHI&record&script=caps.script",
                                          during=type_keys,
                                          check="new TextDecoder().decode(Module.FS.readFile('/recordings/kestrax.txt'))")
            recording = state["check"]
            self.assertIn(" key 0x1970", recording)  # the p typed
            _, native = run_native(self.dos_dir, "KXEGAHI", recording)
            self.assertSameCaptures(dict(state["captures"]), native, state["log"])

    def test_a_script_played_in_the_page_is_steered_with_the_replay_keys(self):
        # F10 twice: x4; F1 pauses and the position stands; F1 again; F3
        # jumps back (to the start: the page starts the program afresh), and
        # the replay plays on to its end with the captures of a headless run.
        # A recording: it names its program.
        script = ("program KXEGAHI\n" + INTO_PLAY + "40 key Up Up Right\n80 key Space\n"
                  "120 key Space\n150 state a.json\n150 screen a.png\n160 quit\n")
        native_status, native = run_native(self.dos_dir, "KXEGAHI", script)
        lines = []

        def steer(browser, session):
            browser.evaluate(session, WAIT_RUNNING, wait=True)

            def press(code, number):
                browser.press(session, code, code, number)

            def note():
                # The sound's own line may stand there for a moment first.
                for _ in range(20):
                    line = browser.evaluate(session, "document.getElementById('note').textContent")
                    if line.startswith("replay "):
                        break
                    time.sleep(0.1)
                lines.append(line)
            press("F10", 121)
            press("F10", 121)
            time.sleep(0.3)
            note()
            press("F1", 112)
            time.sleep(0.3)
            note()
            time.sleep(0.6)
            note()
            press("F1", 112)
            time.sleep(0.2)
            press("F3", 114)
        with served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=test.script", during=steer)
        self.assertEqual(state["exit"], native_status, state["log"])
        self.assertRegex(lines[0], r"^replay 00:0\d / 00:08 x4$", lines)
        self.assertRegex(lines[1], r"^replay 00:0\d / 00:08 x4 paused$", lines)
        self.assertEqual(lines[1], lines[2], lines)
        self.assertIn("KXEGAHI: rewound", state["log"])
        self.assertSameCaptures(dict(state["captures"]), native, state["log"])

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
    from page_states_test import QuickSavesInThePage
    from page_strangers_test import FilesFromAnyoneInThePage
    from page_snapshots_test import LoadsFromSnapshots
    for case in (PageMatchesNativeHeadless, QuickSavesInThePage, LoadsFromSnapshots,
                 FilesFromAnyoneInThePage):
        case.dos_dir = os.path.abspath(sys.argv[1])
        case.site_dir = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
