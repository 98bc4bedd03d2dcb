"""Loads served from snapshots of the machine, run by page_test.py: in a
player's page (no script), F4 after some play goes on from a snapshot kept
as the run went, and stands exactly where the same load from power on
stands; F8 steps back from one too. About 20 s of play in one page."""
import base64
import time
import unittest

import page_run
import page_test
from page_states_test import KEYS, NOTES_SEEN, press, wait_for

KEYS.setdefault("F8", ("F8", "F8", 119))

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
        with page_test.served_site(self.site_dir) as (_, _, base):
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=KXEGAHI")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                browser.evaluate(session, NOTES_SEEN)
                browser.evaluate(session, SHOTS)
                for key, pause in (("p", 0.5), ("Space", 0.5), ("Enter", 2.5), ("F2", 1.5),
                                   ("Down", 0.3), ("Down", 1.0), ("F4", 0)):
                    time.sleep(pause)
                    press(browser, session, key)
                self.assertTrue(wait_for(browser, session, "window.kxShots.length === 1"))
                self.assertEqual(browser.evaluate(session, SERVED), 1)
                # The same load again from power on: the page keeps no snapshot.
                time.sleep(1.0)
                browser.evaluate(session, "Module.kxPage.resumeSnapshot = null")
                press(browser, session, "F4")
                self.assertTrue(wait_for(browser, session, "window.kxShots.length === 2"))
                served, cold = browser.evaluate(session, "window.kxShots")
                self.assertEqual(served[0], "loaded slot 0")
                self.assertEqual(page_test.png_pixels(base64.b64decode(served[1])),
                                 page_test.png_pixels(base64.b64decode(cold[1])))
                notes = browser.evaluate(session, "window.kxNotes")
                self.assertEqual(notes[-2:], ["Loading\u2026", "loaded slot 0"], notes)
            finally:
                browser.close()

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
                time.sleep(1.5)
                self.assertGreater(browser.evaluate(session, "Module.kxPage.snapshotStats.taken"), taken)
            finally:
                browser.close()


if __name__ == "__main__":
    unittest.main()
