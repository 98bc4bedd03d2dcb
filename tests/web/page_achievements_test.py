#!/usr/bin/env python3
"""page_achievements_test.py DOS_DIR SITE_DIR

The page shows an unlock as a banner over its canvas and lists every
achievement in its Files panel, and with the setting splits the split timer
over its canvas: a recorded game that completes mission 1 and reaches the
enemy jets' bonus round, played in the page on its virtual clock, against
the same recording's --achievements-log and --splits-log in a native
headless run.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import page_run
from page_test import served_site

RECORDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs",
                         "mission_one_run.txt")

CHECK = """JSON.stringify({
  banners: Module.kxPage.banners,
  banner: (function () { const b = document.getElementById('unlock-banner');
    const r = b.getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect();
    return {hidden: b.hidden, inside: r.top >= c.top && r.bottom <= c.bottom}; })(),
  timer: (function () { const t = document.getElementById('split-timer');
    const r = t.getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect();
    return {text: t.textContent, hidden: t.hidden, inside: r.top >= c.top && r.right <= c.right &&
      r.left >= c.left && r.bottom <= c.bottom}; })(),
  rows: Array.from(document.querySelectorAll('#achievements-list tr')).map(function (tr) {
    return Array.from(tr.cells).map(function (td) { return td.textContent; }); })
})"""


class AchievementsInThePage(unittest.TestCase):
    dos_dir = site_dir = None

    def test_a_banner_for_each_unlock_the_list_and_the_split_timer(self):
        with open(RECORDING) as file:
            script = file.read()
        with tempfile.TemporaryDirectory(prefix="kx-native-") as folder:
            with open(os.path.join(folder, "run.txt"), "w") as file:
                file.write(script)
            subprocess.run([os.path.join(self.dos_dir, "KXEGAHI.EXE"), "--headless", "--script",
                            "run.txt", "--achievements-log", "unlocks.log", "--splits-log",
                            "splits.log"], cwd=folder, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(folder, "unlocks.log")) as file:
                native = [json.loads(line)["id"] for line in file]
            with open(os.path.join(folder, "splits.log")) as file:
                native_parts = [json.loads(line)["part"] for line in file]
        browser = page_run.Browser()
        try:
            with served_site(self.site_dir, {"test.script": script, "blank.html": ""}) as (_, _, base):
                # The settings file the page keeps: the split timer on.
                target, session = browser.open(f"{base}blank.html")
                browser.evaluate(session, "localStorage.setItem('kestrax.conf', 'splits = yes\\n')")
                browser.call("Target.closeTarget", targetId=target)
                state = page_run.run_page(
                    f"{base}index.html?headless&program=KXEGAHI&script=test.script", check=CHECK,
                    browser=browser)
        finally:
            browser.close()
        seen = json.loads(state["check"])
        # The first banner shows over the canvas at once; the others wait
        # their turn.
        self.assertEqual(seen["banners"], ["Achievement unlocked: First sortie  [hardcore]"])
        self.assertFalse(seen["banner"]["hidden"])
        self.assertTrue(seen["banner"]["inside"])
        rows = seen["rows"]
        self.assertEqual(len(rows), 36)
        unlocked = [row[1] for row in rows if row[0] == "\u2713"]
        titles = {row[1]: row for row in rows}
        self.assertEqual(len(unlocked), len(native))
        self.assertEqual(titles["First sortie"][3], "this run (hardcore)")
        self.assertEqual(titles["Four screens"][3], "not yet")
        # The timer over the canvas, past mission 1's end: the part being
        # played, against a best (none from a recording: bests are the
        # player's own), the best possible time and the wall time.
        self.assertEqual(native_parts[0], "mission 1")
        timer = seen["timer"]
        self.assertFalse(timer["hidden"])
        self.assertTrue(timer["inside"])
        lines = timer["text"].split("\n")
        self.assertEqual(len(lines), 4, lines)
        part = re.fullmatch(r"(.+)  \d+:\d\d\.\d", lines[0])
        self.assertIsNotNone(part, lines)
        self.assertNotEqual(part.group(1), "mission 1")
        self.assertEqual(lines[1:3], ["no best yet", "best possible 0:00.0"])
        self.assertRegex(lines[3], r"^wall \d+:\d\d\.\d / \d+:\d\d\.\d$")

    def test_the_bests_in_the_pages_storage_survive_a_reload(self):
        # A best time kept in the game's folder, the page reloaded: the
        # program reads it from the browser's storage, and the timer of a
        # game of the player's own shows the best possible time from it.
        bests = json.dumps({"KXEGAHI": {"mission 1": 736}})
        written = f"""new Promise(function (done) {{
          const timer = setInterval(function () {{
            if (!window.Module || !Module.calledRun) return;
            clearInterval(timer);
            Module.FS.writeFile('/kestrax/kestrax-splits.json', {json.dumps(bests)});
            Module.kxPage.kept('/kestrax/kestrax-splits.json').then(done);
          }}, 10); }})"""
        shown = """new Promise(function (done) {
          const timer = setInterval(function () {
            const text = window.Module && Module.kxPage && Module.kxPage.splitTimer;
            if (text) { clearInterval(timer); done(text); }
          }, 10); })"""
        browser = page_run.Browser()
        try:
            with served_site(self.site_dir, {"blank.html": ""}) as (_, _, base):
                target, session = browser.open(f"{base}blank.html")
                browser.evaluate(session, "localStorage.setItem('kestrax.conf', 'splits = yes\\n')")
                browser.call("Target.closeTarget", targetId=target)
                target, session = browser.open(f"{base}index.html?program=KXEGAHI")
                self.assertIsNone(browser.evaluate(session, written, wait=True))
                browser.call("Target.closeTarget", targetId=target)
                target, session = browser.open(f"{base}index.html?program=KXEGAHI")
                text = browser.evaluate(session, shown, wait=True)
                browser.call("Target.closeTarget", targetId=target)
        finally:
            browser.close()
        self.assertEqual(text, "splits: waiting for play\nbest possible 0:40.4")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    AchievementsInThePage.dos_dir = os.path.abspath(sys.argv[1])
    AchievementsInThePage.site_dir = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
