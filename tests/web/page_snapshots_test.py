"""Loads served from snapshots of the machine, run by page_test.py: in a
player's page (no script), F4 after some play goes on from a snapshot kept
as the run went, and stands exactly where the same load from power on
stands: the same picture, the same run so far in the recorder; also in a
game the launcher started. F8 steps back from one too, and F3 in a watched
replay, which ends as the recording does. About 40 s."""
import base64
import time
import unittest

import page_run
import page_test
from page_states_test import KEYS, NOTES_SEEN, press, read_page_file, wait_for

KEYS.update({"F6": ("F6", "F6", 117), "F7": ("F7", "F7", 118), "F8": ("F8", "F8", 119),
             "e": ("KeyE", "e", 69), "Up": ("ArrowUp", "ArrowUp", 38),
             "Right": ("ArrowRight", "ArrowRight", 39)})

# The screen as each load's end shows it, taken as the host says so.
SHOTS = """window.kxShots = [];
const noted = Module.kxNote;
Module.kxNote = function (text) {
  if (/^(loaded|rewound)/.test(text))
    window.kxShots.push([text, Module.kxPage.base64(Module.kxPage.screenshot())]);
  noted(text);
};"""
SERVED = "Module.kxPage.snapshotStats.served"


class LoadsFromSnapshots(unittest.TestCase):
    site_dir = None

    def test_a_load_from_a_snapshot_stands_where_the_load_from_power_on_stands(self):
        # A game started at once, and one the launcher started (the load
        # starts in the launcher, which hands over to the game).
        for program, first in (("KXEGAHI", ()), ("KXSTART", (("e", 1.0),))):
            with self.subTest(program):
                self.load_twice(program, first)

    def load_twice(self, program, first):
        with page_test.served_site(self.site_dir) as (_, _, base):
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=" + program)
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                browser.evaluate(session, NOTES_SEEN)
                browser.evaluate(session, SHOTS)
                # Steering keys just before the save: a snapshot between them
                # and the save must not miss one or take one twice.
                for key, pause in first + (("p", 0.5), ("Space", 0.5), ("Enter", 2.0), ("Up", 0.4),
                                           ("Right", 0.7), ("Up", 0.7), ("Right", 0.7), ("F2", 0.2),
                                           ("Down", 0.3), ("Down", 1.0), ("F4", 0)):
                    time.sleep(pause)
                    press(browser, session, key)
                served = self.after_load(browser, session, 1)
                self.assertEqual(browser.evaluate(session, SERVED), 1)
                state = read_page_file(browser, session, "/kestrax/saves/KXEGAHI-slot0.txt").decode()
                self.assertEqual(state.count("program "), 2 if first else 1, state)
                # The same load again from power on: the page keeps no snapshot.
                browser.evaluate(session, "Module.kxPage.resumeSnapshot = null")
                press(browser, session, "F4")
                cold = self.after_load(browser, session, 2)
                self.assertEqual(browser.evaluate(session, SERVED), 1)
                self.assertTrue(served[0] == cold[0], "the pictures differ")
                self.assertEqual(served[1], cold[1])
            finally:
                browser.close()

    def after_load(self, browser, session, loads):
        """The picture at the end of the load, and the run so far as the
        recorder holds it then (saved right after, into slot 1)."""
        self.assertTrue(wait_for(browser, session, f"window.kxShots.length === {loads}"))
        text, shot = browser.evaluate(session, f"window.kxShots[{loads - 1}]")
        self.assertEqual(text, "loaded slot 0")
        for key, note in (("F7", "slot 1"), ("F2", "saved to slot 1"), ("F6", "slot 0")):
            press(browser, session, key)
            self.assertTrue(wait_for(browser, session, f"window.kxNotes[window.kxNotes.length - 1] === '{note}'"))
        saved = read_page_file(browser, session, "/kestrax/saves/KXEGAHI-slot1.txt").decode()
        # Without its end, which names the moment of the save.
        return page_test.png_pixels(base64.b64decode(shot)), saved[:saved.rstrip("\n").rfind("\n") + 1]

    def test_a_rewind_step_goes_on_from_a_snapshot(self):
        with page_test.served_site(self.site_dir) as (_, _, base):
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=KXEGAHI")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                browser.evaluate(session, SHOTS)
                for key, pause in (("p", 0.5), ("Space", 0.5), ("Enter", 4.0), ("F8", 0)):
                    time.sleep(pause)
                    press(browser, session, key)
                self.assertTrue(wait_for(browser, session, "window.kxShots.length === 1"))
                self.assertEqual(browser.evaluate(session, "window.kxShots[0][0]"), "rewound")
                self.assertEqual(browser.evaluate(session, SERVED), 1)
                # The run goes on live and keeps snapshots of its own.
                taken = browser.evaluate(session, "Module.kxPage.snapshotStats.taken")
                self.assertTrue(wait_for(browser, session, f"Module.kxPage.snapshotStats.taken > {taken}"))
            finally:
                browser.close()

    def test_a_watched_replay_jumps_back_from_a_snapshot_and_ends_as_the_recording(self):
        # A recording watched at x4; F3 late in it jumps back 10 s, served
        # from a snapshot the replay took: the replay plays on to its end
        # with the captures of a native headless run.
        keys = "".join(f"{tick} key {key}\n" for tick, key in
                       zip(range(40, 560, 13), ["Up", "Right", "Space", "Down", "Left"] * 9))
        script = ("program KXEGAHI\n" + page_test.INTO_PLAY + keys +
                  "580 state a.json\n580 screen a.png\n590 quit\n")
        native_status, native = page_test.run_native(self.dos_dir, "KXEGAHI", script)

        def steer(browser, session):
            browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
            for _ in range(2):
                browser.press(session, "F10", "F10", 121)
            time.sleep(4.5)
            browser.press(session, "F3", "F3", 114)

        with page_test.served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(base + "index.html?program=KXEGAHI&script=test.script",
                                      during=steer, check=SERVED)
        self.assertEqual(state["exit"], native_status, state["log"])
        self.assertIn("KXEGAHI: rewound", state["log"])
        self.assertEqual(state["check"], 1, state["log"])
        web = dict(state["captures"])
        self.assertEqual(sorted(web), sorted(native))
        self.assertEqual(web["a.json"].encode(), native["a.json"])
        self.assertEqual(page_test.png_pixels(base64.b64decode(web["a.png"])),
                         page_test.png_pixels(native["a.png"]))


if __name__ == "__main__":
    unittest.main()
