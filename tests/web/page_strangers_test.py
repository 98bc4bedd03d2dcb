"""Files from anyone in the page, run by page_test.py (or alone, with the
same arguments): a recording played from the Files panel runs on files of
its own and leaves the player's stored score table and quick saves as they
were; over the browser's storage quota a save goes on in play and the page
says it was not kept, and an imported state is not said to be loaded; the
settings panel refuses what the programs refuse; a program that ends with
an error says so on the line under the picture.

usage: page_strangers_test.py NATIVE_DOS_DIR WEB_SITE_DIR [TEST...]"""
import json
import os
import sys
import time
import unittest

import page_run
import page_test

STORED = ["/kestrax/KESTRAX.SCR", "/kestrax/saves/KXEGAHI-slot0.txt"]
READ_STORED = "JSON.stringify(%s.map(function (path) { return Module.FS.analyzePath(path).exists ? " \
              "Array.from(Module.FS.readFile(path)) : null; }))" % json.dumps(STORED)
# The player's own runs: "Save score" writes the table, F2 in play a state.
SAVE_SCORES = "2 key S\n6 quit\n"
SAVE_STATE = "8 key p\n18 key Space\n22 key Enter\n40 key Up Right\n50 key F2\n60 quit\n"
# What a recording may name for its captures and press: the player's files,
# by name, by a path out of a folder and by the folder's absolute path; F2
# and a choice of slot.
HOSTILE = ("2 key F2\n3 state KESTRAX.SCR\n4 text saves/KXEGAHI-slot0.txt\n5 key F7\n6 key F2\n"
           "7 screen ../kestrax/saves/KXEGAHI-slot1.txt\n8 state /kestrax/KESTRAX.SCR\n10 quit\n")
# From now on the browser's storage refuses every store, as over its quota:
# the transaction is aborted with a QuotaExceededError.
STORAGE_FULL = """(function () {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function () {
    const transaction = this.transaction, request = put.apply(this, arguments);
    Object.defineProperty(transaction, 'error', {
      value: new DOMException('The quota has been exceeded.', 'QuotaExceededError') });
    transaction.abort();
    return request;
  };
})()"""
READ_SLOTS = "['0', '3'].map(function (slot) { " \
             "return Module.FS.analyzePath('/kestrax/saves/KXEGAHI-slot' + slot + '.txt').exists; })"
# The text of an element once `ready(text)`, or after 30 s.
WAIT_TEXT = """(function (id, ready) { return new Promise(function (done) {
  const start = Date.now(), timer = setInterval(function () {
    const text = document.getElementById(id).textContent;
    if (ready(text) || Date.now() - start > 30000) { clearInterval(timer); done(text); } }, 20); }); })"""
WAIT_NOTE = WAIT_TEXT + "('host-note', function (text) { return text.indexOf('Not kept') === 0; })"
WAIT_SAID = WAIT_TEXT + "('states-said', function (text) { return text && text.indexOf('Storing') !== 0; })"


def pick_file(browser, session, selector, path):
    """Chooses `path` in the file input at `selector`."""
    document = browser.call("DOM.getDocument", session)["root"]["nodeId"]
    picker = browser.call("DOM.querySelector", session, nodeId=document, selector=selector)["nodeId"]
    browser.call("DOM.setFileInputFiles", session, nodeId=picker, files=[path])


class FilesFromAnyoneInThePage(unittest.TestCase):
    dos_dir = site_dir = None

    def test_a_recording_played_from_the_files_panel_leaves_the_stored_files_alone(self):
        # The recording's captures and keys name the score table and the
        # quick save: they are made (the page shows them), and after it a
        # reloaded page has the table and the state as the player left them.
        _, native = page_test.run_native(self.dos_dir, "KXEGAHI", "1 quit\n", ["--record", "rec.txt"],
                                         ["rec.txt"])
        recording = native["rec.txt"].decode().replace("1 quit\n", "")
        self.assertIn("file KESTRAX.SCR", recording)
        recording += HOSTILE
        with page_test.served_site(self.site_dir, {"scores.script": SAVE_SCORES, "state.script": SAVE_STATE,
                                                   "look.script": "1 quit\n"}) as (folder, _, base):
            with open(os.path.join(folder, "hostile.txt"), "w") as file:
                file.write(recording)
            browser = page_run.Browser()
            try:
                page = base + "index.html?headless&program=KXEGAHI&script="
                page_run.run_page(page + "scores.script", browser=browser)
                page_run.run_page(page + "state.script", browser=browser)
                before = page_run.run_page(page + "look.script", browser=browser, check=READ_STORED)
                stored = json.loads(before["check"])
                self.assertTrue(all(stored), before["log"])

                _, session = browser.open(base + "index.html?program=KXEGAHI")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                pick_file(browser, session, "#replay", os.path.join(folder, "hostile.txt"))
                played = page_run.wait_for_exit(browser, session)
                after = page_run.run_page(page + "look.script", browser=browser, check=READ_STORED)
            finally:
                browser.close()
        self.assertEqual(json.loads(after["check"]), stored, after["log"])
        names = [name for name, _ in played["captures"]]
        if played["exit"] == 0:
            self.assertEqual(names, ["KESTRAX.SCR", "saves/KXEGAHI-slot0.txt", "../kestrax/saves/KXEGAHI-slot1.txt",
                                     "/kestrax/KESTRAX.SCR"], played["log"])
            self.assertIn("KXEGAHI: saved to slot 1", played["log"])
        else:
            # A reader that refuses such names in a recording makes none.
            self.assertEqual(names, [], played["log"])

    def test_over_the_storage_quota_a_save_goes_on_and_nothing_says_it_was_kept(self):
        # The browser refuses every store from some moment on, as it does
        # over its quota. F2 in play: the run goes on to its end with the
        # captures of a native run, and the line under the picture says the
        # save was not kept. A state file chosen for a slot is checked and
        # then said not to be kept. A reload has neither.
        script = SAVE_STATE.replace("60 quit\n", "130 key Space\n160 state a.json\n170 quit\n")
        _, native = page_test.run_native(self.dos_dir, "KXEGAHI", script, outputs=["saves/KXEGAHI-slot0.txt"])
        state = native.pop("saves/KXEGAHI-slot0.txt")
        with page_test.served_site(self.site_dir, {"play.script": script, "look.script": "1 quit\n"}) as (
                folder, _, base):
            with open(os.path.join(folder, "KXEGAHI-slot0.txt"), "wb") as file:
                file.write(state)
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=KXEGAHI&script=play.script")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                browser.evaluate(session, STORAGE_FULL)
                note = browser.evaluate(session, WAIT_NOTE, wait=True)
                played = page_run.wait_for_exit(browser, session, timeout=60)

                browser.evaluate(session, "document.getElementById('open-files').click();"
                                          "document.getElementById('states-into').value = '3'")
                pick_file(browser, session, "#states-import", os.path.join(folder, "KXEGAHI-slot0.txt"))
                said = browser.evaluate(session, WAIT_SAID, wait=True)
                after = page_run.run_page(base + "index.html?headless&program=KXEGAHI&script=look.script",
                                          browser=browser, check=READ_SLOTS)
            finally:
                browser.close()
        self.assertEqual(played["exit"], 0, played["log"])
        self.assertEqual(dict(played["captures"]), {"a.json": native["a.json"].decode()}, played["log"])
        self.assertEqual(note, "Not kept: the browser refused to store saves/KXEGAHI-slot0.txt (its storage "
                               "for this page is full). It is lost when the page is closed.")
        self.assertTrue(said.startswith("Not kept: the browser refused to store saves/KXEGAHI-slot3.txt"), said)
        self.assertEqual(after["check"], [False, False])

    def test_the_settings_panel_refuses_what_the_programs_refuse(self):
        # Each text: what the panel says, and whether it is stored.
        cases = [
            ("a good line", "no-fm = yes\n", "Saved.", True),
            ("a NUL byte", "no-fm = yes\n\0\n", "kestrax.conf:2: a NUL byte in the line", False),
            ("over 64 KiB", "#" * 65536 + "\n", "kestrax.conf is larger than 64 KiB: not a settings file", False),
            ("a bad line", "no-fm = maybe\n", "kestrax.conf:1: bad value 'maybe' for no-fm (yes or no)", False),
            ("a setting the page has no use for", "scale = 2\n", "kestrax.conf:1: 'scale' does not apply", False),
        ]
        save = """(function (text) {
          document.getElementById('open-files').click();
          document.querySelector('#settings textarea').value = text;
          document.getElementById('settings-save').click();
          return JSON.stringify([document.getElementById('settings-message').textContent,
                                 localStorage.getItem('kestrax.conf')]);
        })(%s)"""
        with page_test.served_site(self.site_dir) as (_, _, base):
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=KXEGAHI")
                browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
                for title, text, message, stored in cases:
                    with self.subTest(title):
                        browser.evaluate(session, "localStorage.removeItem('kestrax.conf')")
                        said, kept = json.loads(browser.evaluate(session, save % json.dumps(text)))
                        self.assertTrue(said.startswith(message), said)
                        self.assertEqual(kept, text if stored else None)
            finally:
                browser.close()

    def test_settings_stored_with_a_nul_are_not_used_and_the_program_runs(self):
        # Stored by a page that let them through: the programs would refuse
        # them, so the page leaves them out and says why.
        with page_test.served_site(self.site_dir, {"look.script": "1 quit\n"}) as (_, _, base):
            browser = page_run.Browser()
            try:
                _, session = browser.open(base + "index.html?program=KXEGAHI&noworker")
                browser.evaluate(session, "localStorage.setItem('kestrax.conf', 'no-fm = yes\\n\\0')")
                ran = page_run.run_page(base + "index.html?headless&program=KXEGAHI&script=look.script",
                                        browser=browser)
            finally:
                browser.close()
        self.assertEqual(ran["exit"], 0, ran["log"])
        self.assertIn("the stored settings are not used: kestrax.conf:2: a NUL byte in the line", ran["log"])

    def test_a_program_that_ends_with_an_error_says_so_under_the_picture(self):
        # A program the page does not have, and a script that ends in a
        # mistake: the line says the program ended with an error and which,
        # and the sound's note (loaded after the end) does not take its place.
        cases = [
            ("no such program", "program=KXNOPE", 2, "kestrax: no program 'KXNOPE'"),
            ("a script's mistake", "program=KXEGAHI&script=bad.script", 2, "bad.script:1:"),
        ]
        with page_test.served_site(self.site_dir, {"bad.script": "1 kex Space\n"}) as (_, _, base):
            for title, parameters, status, error in cases:
                with self.subTest(title):
                    def settle(browser, session):
                        page_run.wait_for_exit(browser, session)
                        time.sleep(1.5)  # the sound worklet has loaded by now
                    ended = page_run.run_page(base + "index.html?" + parameters, during=settle,
                                              flags=page_test.SOUND_ALLOWED,
                                              check="document.getElementById('note').textContent")
                    self.assertEqual(ended["exit"], status, ended["log"])
                    self.assertTrue(ended["check"].startswith(
                        f"The program ended with an error (exit status {status}): "), ended["check"])
                    self.assertIn(error, ended["check"])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    FilesFromAnyoneInThePage.dos_dir = os.path.abspath(sys.argv[1])
    FilesFromAnyoneInThePage.site_dir = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
