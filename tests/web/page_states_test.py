"""Quick saves in the page, run by page_test.py: F2 saves the run so far in
the browser's storage, F4 starts it again from power on in the same page
and goes on exactly as the run did (the same captures as a native run that
never left), F8 steps back; states go out as files that load natively, and
come in from native runs, checked, a damaged one refused with the slot
kept."""
import base64
import json
import os
import subprocess
import tempfile
import time
import unittest

import page_run
import page_test

CAPTURES = "160 state a.json\n160 screen a.png\n170 quit\n"
INTO_PLAY = "18 key Space\n22 key Enter\n40 key Up Right\n"
SAVE = "8 key p\n" + INTO_PLAY + "50 key F2\n"
# The F2 in play above, as the game saved it (the run that made it went on
# with this too).
GO_ON = "130 key Space\n" + CAPTURES
STATE = "saves/KXEGAHI-slot0.txt"

# (what, program, script in the page, the same run as it ends up, natively,
# the host's note)
LOADS = [
    ("a load in play", "KXEGAHI", SAVE + "60 key Down Down Space\n80 key F4\n" + GO_ON, SAVE + GO_ON,
     "loaded slot 0"),
    ("a load in the game started by the launcher, through its exec", "KXSTART",
     "2 key E\n" + SAVE + "60 key Down Down Space\n80 key F4\n" + GO_ON, "2 key E\n" + SAVE + GO_ON,
     "loaded slot 0"),
    ("a rewind step back to tick 63", "KXEGAHI",
     "8 key p\n" + INTO_PLAY + "63 key Space\n64 key Down Down\n80 key Space\n100 key F8\n" + GO_ON,
     "8 key p\n" + INTO_PLAY + "63 key Space\n" + GO_ON, "rewound"),
]

# The keys of a DOM key event: (code, key, Windows key code).
KEYS = {"F2": ("F2", "F2", 113), "F4": ("F4", "F4", 115), "Down": ("ArrowDown", "ArrowDown", 40),
        "p": ("KeyP", "p", 80), "Space": ("Space", " ", 32), "Enter": ("Enter", "Enter", 13)}


def press(browser, session, name):
    browser.press(session, *KEYS[name])


# Collects the notes the line under the picture shows, in order.
NOTES_SEEN = """window.kxNotes = [];
new MutationObserver(function () {
  const text = document.getElementById('host-note').textContent;
  if (text && text !== window.kxNotes[window.kxNotes.length - 1]) window.kxNotes.push(text);
}).observe(document.getElementById('host-note'), {childList: true, characterData: true, subtree: true});"""


def wait_for(browser, session, expression, seconds=10):
    """The expression's value once it is true (or the last one)."""
    deadline = time.monotonic() + seconds
    while True:
        value = browser.evaluate(session, expression)
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def read_page_file(browser, session, path):
    return bytes(browser.evaluate(session, f"Array.from(Module.FS.readFile({json.dumps(path)}))"))


class QuickSavesInThePage(unittest.TestCase):
    dos_dir = site_dir = None

    def assertSameCaptures(self, web, native, log=""):
        self.assertEqual(sorted(web), sorted(native), log)
        for name, expected in native.items():
            if name.endswith(".png"):
                self.assertEqual(page_test.png_pixels(base64.b64decode(web[name])),
                                 page_test.png_pixels(expected), name)
            else:
                self.assertEqual(web[name].encode(), expected, name)

    def test_a_load_or_a_rewind_goes_on_as_the_run_without_what_came_after(self):
        # Headless in the page, the keys named in the script: the keys
        # between the save and the load (or the rewind's step) are gone, the
        # rest is a native run that never had them.
        for title, program, script, straight, note in LOADS:
            with self.subTest(title):
                status, web, log = page_test.run_web(self.site_dir, program, script, "&headless")
                self.assertEqual(status, 0, log)
                self.assertIn(f"KXEGAHI: {note}\n", log)
                _, native = page_test.run_native(self.dos_dir, program, straight)
                self.assertSameCaptures(web, native, log)

    def test_the_keys_of_the_page_save_and_load_with_its_sound(self):
        # Paced by the sound worklet as a player's page is, the real keys,
        # recording: F4 on the empty slot says so; F2 in play, a dive, F4.
        # The page comes back at the save and goes on from there, with a new
        # sound stream; its captures are a native run of the state and
        # nothing after it, and so are the recording's. The script holds only
        # the captures: one with keys would be a replay, which the first game
        # key pressed here would take over.
        script = CAPTURES

        def play(browser, session):
            browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
            browser.evaluate(session, NOTES_SEEN)
            press(browser, session, "F4")
            for key, pause in (("p", 0.5), ("Space", 0.5), ("Enter", 0.3)):
                time.sleep(pause)
                press(browser, session, key)
            time.sleep(1.2)
            press(browser, session, "F2")
            for _ in range(3):
                time.sleep(0.15)
                press(browser, session, "Down")
            time.sleep(0.5)
            press(browser, session, "F4")

        with page_test.served_site(self.site_dir, {"s.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=s.script&soundcheck&record",
                                      flags=page_test.SOUND_ALLOWED, during=play,
                                      check="JSON.stringify([window.kxNotes].concat(['"
                                            f"{STATE}', '/recordings/kestrax.txt'].map(function (file) {{"
                                            " return new TextDecoder().decode(Module.FS.readFile(file)); })))")
        log, captures = state["log"], dict(state["captures"])
        self.assertEqual(state["exit"], 0, log)
        notes, saved, recording = json.loads(state["check"])
        self.assertEqual(notes, ["slot 0 is empty", "saved to slot 0", "Loading\u2026", "loaded slot 0"], log)
        self.assertEqual(json.loads(captures.pop("sound.json"))["streams"], 2, log)
        captures.pop("sound.raw")
        self.assertNotIn(" key 0x5000", saved)  # saved before the dive
        _, native = page_test.run_native(self.dos_dir, "KXEGAHI", saved + CAPTURES)
        self.assertSameCaptures(captures, native, log)
        # The recording holds the run the player ended with, and plays it.
        self.assertNotIn(" key 0x5000", recording)
        _, replayed = page_test.run_native(self.dos_dir, "KXEGAHI", recording)
        self.assertEqual(replayed, native)

    def test_states_go_out_as_files_and_come_in_checked(self):
        # A state made in the page downloads as the window's file and loads
        # natively; one made natively loads into a slot of the page and
        # loads there: all go on to the captures of the native run that
        # saved and went on. A damaged file is refused and the slot keeps
        # its state.
        _, native = page_test.run_native(self.dos_dir, "KXEGAHI", SAVE + GO_ON, outputs=[STATE])
        native_state = native.pop(STATE)
        damaged = [
            ("cut short", native_state[:native_state.rindex(b"\n", 0, -1) + 1]),
            ("a damaged line", native_state.replace(b" key 0x", b" kex 0x", 1)),
            ("another program's", native_state.replace(b"saved KXEGAHI", b"saved KXNOPE")),
            ("contents that do not parse", native_state.replace(b"file KESTRAX.SCR none",
                                                                b"file KESTRAX.SCR 3 zz")),
        ]
        self.assertEqual(len({data for _, data in damaged}), len(damaged))
        with page_test.served_site(self.site_dir, {"save.script": SAVE + GO_ON,
                                                   "load.script": "1 key F7 F7 F7\n2 key F4\n" + GO_ON}) as (
                folder, _, base):
            downloads = os.path.join(folder, "downloads")
            os.mkdir(downloads)
            browser = page_run.Browser()
            try:
                browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
                saved_here = page_run.run_page(base + "index.html?program=KXEGAHI&headless&script=save.script",
                                               browser=browser)
                self.assertSameCaptures(dict(saved_here["captures"]), native, saved_here["log"])

                _, session = browser.open(base + "index.html?program=KXEGAHI")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                browser.evaluate(session, "document.getElementById('open-files').click()")
                browser.evaluate(session, "document.querySelector('[data-state=\"KXEGAHI-slot0.txt\"]').click()")
                exported = os.path.join(downloads, "KXEGAHI-slot0.txt")
                page_test.wait_for_download(exported)
                os.rename(exported, os.path.join(downloads, "exported.txt"))

                document = browser.call("DOM.getDocument", session)["root"]["nodeId"]
                picker = browser.call("DOM.querySelector", session, nodeId=document,
                                      selector="#states-import")["nodeId"]
                browser.evaluate(session, "document.getElementById('states-into').value = '3'")
                # What the panel says once the browser has stored the slot.
                said = ("(function (text) { return text.indexOf('Storing') === 0 ? '' : text; })("
                        "document.getElementById('states-said').textContent)")

                def load(name, data):
                    upload = os.path.join(folder, name)
                    with open(upload, "wb") as file:
                        file.write(data)
                    browser.evaluate(session, "document.getElementById('states-said').textContent = ''")
                    browser.call("DOM.setFileInputFiles", session, nodeId=picker, files=[upload])
                    return wait_for(browser, session, said)

                self.assertIn("Loaded into saves/KXEGAHI-slot3.txt", load("KXEGAHI-slot0.txt", native_state))
                slot3 = "/kestrax/saves/KXEGAHI-slot3.txt"
                self.assertEqual(read_page_file(browser, session, slot3), native_state)
                for title, data in damaged:
                    with self.subTest(title):
                        message = load("damaged.txt", data)
                        self.assertTrue(message.startswith("Not loaded: damaged.txt"), message)
                        self.assertEqual(read_page_file(browser, session, slot3), native_state)
                time.sleep(0.5)  # the browser's storage has the slot
                loaded_here = page_run.run_page(base + "index.html?program=KXEGAHI&headless&script=load.script",
                                                browser=browser)
            finally:
                browser.close()
            self.assertIn("KXEGAHI: loaded slot 3\n", loaded_here["log"])
            self.assertSameCaptures(dict(loaded_here["captures"]), native, loaded_here["log"])
            with open(os.path.join(downloads, "exported.txt"), "rb") as file:
                exported_state = file.read()
        self.assertTrue(exported_state.endswith(b" saved KXEGAHI\n"), exported_state[-100:])
        self.assertEqual(self.run_native_load(exported_state), native)

    def run_native_load(self, state):
        """The captures of a native headless run of `state` (--load), then GO_ON."""
        with tempfile.TemporaryDirectory(prefix="kx-native-") as folder:
            with open(os.path.join(folder, "state.txt"), "wb") as file:
                file.write(state)
            with open(os.path.join(folder, "go-on.script"), "w") as file:
                file.write(GO_ON)
            run = subprocess.run([os.path.join(self.dos_dir, "KXEGAHI.EXE"), "--headless", "--load",
                                  "state.txt", "--script", "go-on.script"], cwd=folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
            self.assertEqual(run.returncode, 0, run.stderr)
            captures = {}
            for name in ("a.json", "a.png"):
                with open(os.path.join(folder, name), "rb") as file:
                    captures[name] = file.read()
            return captures
