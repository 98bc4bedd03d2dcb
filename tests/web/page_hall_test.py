#!/usr/bin/env python3
"""page_hall_test.py BUILD_DIR SITE_DIR: the page's "Submit to the hall".

A kxhall (SQLite) serves the page with --web; the page records a short
headless run of KXEGAHI, its button sends the recording, and the note says
the rank and address the hall gave, which GET /api/runs then lists. A
damaged recording gets the hall's error in the note, as text. The same page
from a plain server shows no button."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_run import Browser, Server, wait_for_exit  # noqa: E402

SCRIPT = "5 key p\n10 key Space\n13 key Up\n15 quit\n"
PAGE = "?program=KXEGAHI&headless&noworker&record&script=hall-run.txt"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def site_with_script(site, work):
    """The built page's files, and the run's script beside them."""
    folder = os.path.join(work, "site")
    os.mkdir(folder)
    for name in os.listdir(site):
        if os.path.isfile(os.path.join(site, name)):
            shutil.copy(os.path.join(site, name), folder)
    with open(os.path.join(folder, "hall-run.txt"), "w") as f:
        f.write(SCRIPT)
    return folder


def run_page(browser, url):
    """The tab, after the recorded run ended; whether its button shows."""
    target, session = browser.open(url)
    state = wait_for_exit(browser, session, 120)
    if state["exit"] != 0:
        sys.exit(f"the recorded run failed: {state}")
    return target, session


def button_shown(browser, session, seconds):
    end = time.monotonic() + seconds
    while True:
        if browser.evaluate(session, "!document.getElementById('submit').hidden"):
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.1)


def submit(browser, session):
    """Clicks the button; the note once the hall answered."""
    browser.evaluate(session, "document.getElementById('submit').click()")
    end = time.monotonic() + 90
    while time.monotonic() < end:
        note = browser.evaluate(session, "document.getElementById('note').textContent")
        if note.startswith("Submitted") or note.startswith("Not submitted"):
            children = browser.evaluate(session, "document.getElementById('note').childElementCount")
            if children:
                sys.exit(f"the note holds markup: {note!r}")
            return note
        time.sleep(0.1)
    sys.exit("the hall's answer never reached the note")


def main():
    build, site = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="kx-page-hall-") as work:
        folder = site_with_script(site, work)
        port = free_port()
        hall = subprocess.Popen(
            [os.path.join(build, "kxhall"), "serve", "--listen", f"127.0.0.1:{port}",
             "--database", f"sqlite:{os.path.join(work, 'hall.db')}",
             "--programs", os.path.join(build, "dos"), "--web", folder, "--workers", "1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        plain = Server(folder)
        browser = Browser()
        try:
            # Standalone: the probe fails quietly, no button.
            target, session = run_page(browser, f"http://127.0.0.1:{plain.port}/{PAGE}")
            if button_shown(browser, session, 2):
                sys.exit("the button shows on a page no hall serves")
            browser.call("Target.closeTarget", targetId=target)

            base = f"http://127.0.0.1:{port}"
            target, session = run_page(browser, f"{base}/play/{PAGE}")
            if not button_shown(browser, session, 10):
                sys.exit("no Submit button on the page the hall serves")
            note = submit(browser, session)
            expected = f"Submitted: rank 1 of KXEGAHI, {base}/api/runs/"
            if not note.startswith(expected) or not note[len(expected):].isdigit():
                sys.exit(f"the note says {note!r}")
            url = note.split(", ")[-1][len(base):]
            with urllib.request.urlopen(f"{base}/api/runs?program=KXEGAHI", timeout=10) as r:
                entries = json.load(r)
            if [e["url"] for e in entries] != [url]:
                sys.exit(f"GET /api/runs lists {entries}, not the run at {url}")

            # Refused: the hall's own words, as text.
            markup = "<b>not a recording</b>\\n"
            browser.evaluate(session, f"Module.FS.writeFile(Module.kxPage.recordFile, '{markup}')")
            note = submit(browser, session)
            request = urllib.request.Request(f"{base}/api/runs", data=b"<b>not a recording</b>\n",
                                             method="POST")
            try:
                urllib.request.urlopen(request, timeout=10)
                sys.exit("the hall took a damaged recording")
            except urllib.error.HTTPError as error:
                wanted = "Not submitted: " + json.load(error)["error"]
            if note != wanted:
                sys.exit(f"the note says {note!r}, not {wanted!r}")
            browser.call("Target.closeTarget", targetId=target)
        finally:
            browser.close()
            plain.close()
            hall.terminate()
            hall.wait()
    print(f"page submits to the hall: {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
