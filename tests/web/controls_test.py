#!/usr/bin/env python3
"""The page played without a keyboard, in headless Chromium: a whole start
of KXEGAHI (menu, pre-game screen, briefing, play, fire) driven only by
touch events on a phone-sized touch screen, and again only by a game
controller (a navigator.getGamepads stand-in installed before the page
loads). The state captures of a script that only captures show the shots
fired. The touch controls never cover the picture, in landscape and in
portrait. The crt look draws the canvas at its size on the screen. Speech
says the menu through the page.

usage: controls_test.py WEB_SITE_DIR [SCREENSHOT.png]"""
import base64
import json
import os
import sys
import tempfile
import time
import unittest

import page_run
import page_test

SITE_FILES = page_test.SITE_FILES
# Captures only: every input comes from the touch screen or the controller.
CAPTURE_SCRIPT = "".join(f"{tick} state s{tick:04}.json\n" for tick in range(10, 500, 4)) + "500 quit\n"
LABELS = ["Up", "Down", "Left", "Right", "Space", "Enter", "P", "Esc"]

PAD_STAND_IN = """
window.kxPads = [];
window.kxLooks = 0;
Object.defineProperty(navigator, 'getGamepads', { value: function () { ++window.kxLooks; return window.kxPads; } });
window.kxPlugIn = function () {
  window.kxPads.push({ id: 'Stand-in pad', index: 0, connected: true, mapping: 'standard',
                       axes: [0, 0, 0, 0],
                       buttons: Array.from({ length: 17 }, function () {
                         return { pressed: false, value: 0 }; }) });
  window.dispatchEvent(new Event('gamepadconnected'));  // as a browser does
};
"""


class Page:
    """One page of the site in its own folder, with the capture script."""

    def __init__(self, site_dir, width, height, touch=False, before_load=None,
                 query="program=KXEGAHI&script=capture.script"):
        self.folder = tempfile.TemporaryDirectory(prefix="kx-site-")
        for name in SITE_FILES:
            os.symlink(os.path.join(site_dir, name), os.path.join(self.folder.name, name))
        with open(os.path.join(self.folder.name, "capture.script"), "w") as file:
            file.write(CAPTURE_SCRIPT)
        with open(os.path.join(self.folder.name, "shot.script"), "w") as file:
            file.write("2 screen shot.png\n3 quit\n")
        self.server = page_run.Server(self.folder.name)
        self.browser = page_run.Browser()
        target = self.browser.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.browser.call("Target.attachToTarget", targetId=target,
                                         flatten=True)["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=touch)
        if touch:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if before_load:
            self.call("Page.enable")
            self.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.open(query)

    def open(self, query):
        self.call("Page.navigate", url=f"http://127.0.0.1:{self.server.port}/index.html?{query}")
        time.sleep(0.3)
        self.wait_for("document.querySelector('[aria-label=Space]') !== null && "
                      "document.getElementById('note').textContent !== 'Loading\u2026'")
        time.sleep(1.0)  # the title page and its menu

    def call(self, method, **params):
        return self.browser.call(method, self.session, **params)

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result["result"].get("value")

    def wait_for(self, expression, timeout=120):
        deadline = time.monotonic() + timeout
        while not self.value(expression):
            if time.monotonic() > deadline:
                raise AssertionError(f"not within {timeout} s: {expression}")
            time.sleep(0.1)

    def rect(self, selector):
        return json.loads(self.value(
            f"JSON.stringify(document.querySelector({json.dumps(selector)}).getBoundingClientRect())"))

    def centre(self, label):
        r = self.rect(f"[aria-label={label}]")
        return r["x"] + r["width"] / 2, r["y"] + r["height"] / 2

    def touches(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points.items()])

    def tap(self, label, wait=0.8):
        self.touches("touchStart", {1: self.centre(label)})
        time.sleep(0.08)
        self.touches("touchEnd", {})
        time.sleep(wait)

    def captures(self):
        """Waits for the script's end; its captures by name."""
        self.wait_for("document.body.dataset.exit !== undefined", timeout=200)
        return dict(json.loads(self.value(
            "JSON.stringify(Array.from(document.querySelectorAll('pre[data-capture]'),"
            " pre => [pre.dataset.capture, pre.textContent]))")))

    def states(self):
        """The state captures, in order."""
        return [json.loads(text) for name, text in sorted(self.captures().items())
                if name.endswith(".json")]

    def close(self):
        self.browser.close()
        self.server.close()
        self.folder.cleanup()


def overlaps(a, b):
    return (a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"] and
            a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"])


class PlayedWithoutAKeyboard(unittest.TestCase):
    site_dir = screenshot = None

    def assert_shots_fired_in_play(self, states):
        playing = [s for s in states if s["screen"] == "playing"]
        self.assertTrue(playing, [s["screen"] for s in states])
        self.assertTrue(any(s["shots"] for s in playing), "no shot in any capture of play")

    def assert_controls_beside_the_picture(self, page):
        picture = page.rect("#screen")
        self.assertGreater(picture["width"], 100)
        for label in LABELS:
            control = page.rect(f"[aria-label={label}]")
            self.assertGreater(control["width"], 0, label)
            self.assertFalse(overlaps(control, picture), f"{label} covers the picture")
        return picture

    def test_a_whole_start_by_touch(self):
        page = Page(self.site_dir, 844, 390, touch=True)
        try:
            picture = self.assert_controls_beside_the_picture(page)
            # Landscape: the margins hold them, the picture keeps the height.
            self.assertGreaterEqual(picture["height"], 390 - page.rect("#below")["height"] - 1)
            page.tap("P")                             # Play game
            page.tap("Space")                         # past the pre-game screen
            page.tap("Enter", wait=1.2)               # past the briefing
            # Hold Up and Right together (the diagonal between them), and fire
            # with a second finger while holding.
            pad = page.rect("#dpad")
            diagonal = (pad["x"] + pad["width"] * 0.85, pad["y"] + pad["height"] * 0.15)
            page.touches("touchStart", {1: diagonal})
            time.sleep(0.7)
            for _ in range(3):
                page.touches("touchStart", {1: diagonal, 2: page.centre("Space")})
                time.sleep(0.1)
                page.touches("touchEnd", {1: diagonal})
                time.sleep(0.25)
            page.touches("touchEnd", {})
            if self.screenshot:
                shot = page.call("Page.captureScreenshot", format="png")["data"]
                with open(self.screenshot, "wb") as file:
                    file.write(base64.b64decode(shot))
            states = page.states()
            self.assert_shots_fired_in_play(states)
            # The diagonal gave both of its arrows: the jet climbed and flew right.
            playing = [s for s in states if s["screen"] == "playing"]
            self.assertTrue(any(s["scroll_speed"] > 0 for s in playing), "no Right")
            self.assertTrue(any(s["player_y"] < playing[0]["player_y"] for s in playing), "no Up")

            # Portrait: the controls go under the picture.
            page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                      deviceScaleFactor=1, mobile=True)
            time.sleep(0.5)
            picture = self.assert_controls_beside_the_picture(page)
            self.assertEqual(picture["width"], 390)
        finally:
            page.close()

    def test_a_whole_start_by_controller(self):
        page = Page(self.site_dir, 1024, 768, before_load=PAD_STAND_IN)
        try:
            self.assertEqual(page.value("document.getElementById('note').textContent.indexOf('Controller')"), -1)
            # Without a controller the page never asks for one.
            time.sleep(0.5)
            self.assertEqual(page.value("kxLooks"), 0)
            page.value("kxPlugIn()")  # after the page has loaded
            page.wait_for("document.getElementById('note').textContent"
                          " === 'Controller connected: Stand-in pad'")

            def press(button, wait=0.8):
                page.value(f"kxPads[0].buttons[{button}].pressed = true")
                time.sleep(0.1)
                page.value(f"kxPads[0].buttons[{button}].pressed = false")
                time.sleep(wait)

            press(9)             # Start: P, Play game
            press(0)             # A: Space, past the pre-game screen
            press(1, wait=1.2)   # B: Enter, past the briefing
            page.value("kxPads[0].axes[1] = -0.9")  # the stick up, held
            time.sleep(0.7)
            page.value("kxPads[0].axes[1] = 0")
            for _ in range(3):
                press(0, wait=0.3)  # fire
            self.assert_shots_fired_in_play(page.states())
            # The touch controls stay hidden: no touch screen here.
            self.assertEqual(page.rect("[aria-label=Space]")["width"], 0)
        finally:
            page.close()


    def test_settings_panel_checks_keeps_and_applies(self):
        def colours(page):
            png = base64.b64decode(page.captures()["shot.png"])
            _, _, rows = page_test.png_pixels(png)
            return {row[x:x + 3] for row in rows for x in range(0, len(row), 3)}

        shot = "program=KXHERC&headless&script=shot.script"
        page = Page(self.site_dir, 1024, 768, query=shot)
        try:
            white = colours(page)
            # The same parser as the settings file, its messages; the settings
            # that mean nothing in a page refused with why.
            cases = [
                ("scale=3\n", "kestrax.conf:1: 'scale' does not apply in the page: "
                               "the page fits the picture to the browser's window"),
                ("phosphor=amber\nkey.Fire = J\n", "kestrax.conf:2: unknown game key 'Fire' "
                 "(Up, Down, Left, Right, Home, PgUp, Space, Enter, Esc or P)"),
                ("headless=yes\n", "kestrax.conf:1: 'headless' belongs to one run: give it on "
                                    "the command line"),
                ("phosphor=amber\nkey.Space = J\n", "Saved. The settings apply when the page "
                                                       "is loaded again."),
            ]
            page.value("document.getElementById('open-files').click()")
            for text, message in cases:
                page.value("document.querySelector('#settings textarea').value = "
                           f"{json.dumps(text)};"
                           "document.getElementById('settings-save').click()")
                self.assertEqual(
                    page.value("document.getElementById('settings-message').textContent"), message)
            self.assertEqual(page.value("localStorage.getItem('kestrax.conf')"),
                             "phosphor=amber\nkey.Space = J\n")
            # Loaded again: KXHERC's monitor is amber.
            page.open(shot)
            amber = colours(page)
            self.assertNotEqual(amber, white)
            self.assertTrue(all(c[0] == c[2] for c in white), white)
            self.assertTrue(any(c[0] > c[2] for c in amber), amber)
        finally:
            page.close()

    def test_speech_says_the_menu_through_the_page(self):
        # The setting speech=yes: the same decider as the programs' says the
        # title page and its menu, and the page hands each line to the
        # browser's speech (kept for the test; a headless page speaks none).
        shot = "program=KXEGAHI&headless&script=shot.script"
        page = Page(self.site_dir, 1024, 768, query=shot)
        try:
            page.value("document.getElementById('open-files').click();"
                       "document.querySelector('#settings textarea').value = 'speech=yes\\n';"
                       "document.getElementById('settings-save').click()")
            with open(os.path.join(page.folder.name, "menu.script"), "w") as file:
                file.write("40 text menu.txt\n41 quit\n")
            page.open("program=KXEGAHI&headless&script=menu.script")
            page.captures()
            spoken = json.loads(page.value("JSON.stringify(Module.kxPage.spoken)"))
            for line in ["Play game", "Introduction", "Review score", "Exit"]:
                self.assertIn(line, spoken)
        finally:
            page.close()

    def test_the_crt_look_draws_at_the_screens_pixels(self):
        # Sharp, the canvas is the adapter's (the title page's text, 720x400)
        # and the browser scales it; with look = crt the page draws at the
        # canvas's own size on the screen.
        canvas = "document.getElementById('screen')"
        page = Page(self.site_dir, 1024, 768, query="program=KXEGALO")
        try:
            page.wait_for(f"{canvas}.width === 720 && {canvas}.height === 400")
            page.value("localStorage.setItem('kestrax.conf', 'look = crt\\n')")
            page.open("program=KXEGALO")
            page.wait_for(f"{canvas}.width > 720 && {canvas}.width === "
                          f"Math.round({canvas}.getBoundingClientRect().width) && {canvas}.height "
                          f"=== Math.round({canvas}.getBoundingClientRect().height)")
        finally:
            page.close()

    def test_settings_are_saved_while_a_program_runs(self):
        # The program sleeps in the middle of its run between the page's
        # events: the check answers at once all the same.
        page = Page(self.site_dir, 1024, 768, query="program=KXEGAHI")
        try:
            page.value("document.getElementById('open-files').click();"
                       "document.querySelector('#settings textarea').value = 'phosphor=green\\n';"
                       "document.getElementById('settings-save').click()")
            self.assertEqual(page.value("document.getElementById('settings-message').textContent"),
                             "Saved. The settings apply when the page is loaded again.")
            self.assertEqual(page.value("localStorage.getItem('kestrax.conf')"), "phosphor=green\n")
        finally:
            page.close()

    def test_a_hold_key_fires_each_frame_while_held_until_let_go(self):
        # `key.Space = hold J`: J held for a second and a half in play gives a
        # Space each game frame, never two at once, and none after its keyup;
        # Down marks the keyup in the recording.
        page = Page(self.site_dir, 1024, 768, query="program=KXEGAHI&headless&script=shot.script")
        try:
            with open(os.path.join(page.folder.name, "hold.script"), "w") as file:
                file.write("400 quit\n")
            page.value("localStorage.setItem('kestrax.conf', 'key.Space = hold J\\n')")
            page.open("program=KXEGAHI&record&script=hold.script")

            def key(kind, code, name, number, text=""):
                page.call("Input.dispatchKeyEvent", type=kind, code=code, key=name,
                          text=text if kind == "keyDown" else "", windowsVirtualKeyCode=number)

            def press(code, name, number, text="", wait=0.8):
                key("keyDown", code, name, number, text)
                key("keyUp", code, name, number)
                time.sleep(wait)

            press("KeyP", "p", 80, "p", wait=0.6)        # Play game
            press("Space", " ", 32, " ", wait=0.7)       # past the pre-game screen
            press("Enter", "Enter", 13, "\r", wait=1.0)  # past the briefing
            key("keyDown", "KeyJ", "j", 74, "j")
            time.sleep(1.5)
            key("keyUp", "KeyJ", "j", 74)
            time.sleep(0.6)
            press("ArrowDown", "ArrowDown", 40)
            page.wait_for("document.body.dataset.exit !== undefined", timeout=200)
            recording = page.value(
                "new TextDecoder().decode(Module.FS.readFile('/recordings/kestrax.txt'))")
            lines = recording.splitlines()
            briefing_ended = max(i for i, line in enumerate(lines) if " key 0x1C0D" in line)
            released = [i for i, line in enumerate(lines) if " key 0x5000" in line]
            self.assertEqual(len(released), 1, recording)
            fired = [(i, line) for i, line in enumerate(lines)
                     if i > briefing_ended and "0x3920" in line]
            self.assertTrue(all(i < released[0] for i, _ in fired), recording)
            self.assertTrue(all(line.count("0x3920") == 1 for _, line in fired), recording)
            ticks = [int(line.split("+")[0].split()[0]) for _, line in fired]
            self.assertEqual(ticks, sorted(set(ticks)), recording)
            self.assertGreaterEqual(len(ticks), 15, recording)
        finally:
            page.close()


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    PlayedWithoutAKeyboard.site_dir = os.path.abspath(sys.argv[1])
    if len(sys.argv) == 3:
        PlayedWithoutAKeyboard.screenshot = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
