#!/usr/bin/env python3
"""page_achievements_test.py DOS_DIR SITE_DIR

The page shows an unlock as a banner over its canvas and lists every
achievement in its Files panel: a recorded game that completes mission 1
and reaches the enemy jets' bonus round, played in the page on its virtual
clock, against the same recording's --achievements-log in a native
headless run.
"""
import json
import os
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
  rows: Array.from(document.querySelectorAll('#achievements-list tr')).map(function (tr) {
    return Array.from(tr.cells).map(function (td) { return td.textContent; }); })
})"""


class AchievementsInThePage(unittest.TestCase):
    dos_dir = site_dir = None

    def test_a_banner_for_each_unlock_and_the_list_in_the_files_panel(self):
        with open(RECORDING) as file:
            script = file.read()
        with tempfile.TemporaryDirectory(prefix="kx-native-") as folder:
            with open(os.path.join(folder, "run.txt"), "w") as file:
                file.write(script)
            subprocess.run([os.path.join(self.dos_dir, "KXEGAHI.EXE"), "--headless", "--script",
                            "run.txt", "--achievements-log", "unlocks.log"], cwd=folder, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(folder, "unlocks.log")) as file:
                native = [json.loads(line)["id"] for line in file]
        with served_site(self.site_dir, {"test.script": script}) as (_, _, base):
            state = page_run.run_page(f"{base}index.html?headless&program=KXEGAHI&script=test.script",
                                      check=CHECK)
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


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    AchievementsInThePage.dos_dir = os.path.abspath(sys.argv[1])
    AchievementsInThePage.site_dir = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
