#!/usr/bin/env python3
"""page_live_test.py BUILD_DIR SITE_DIR: live runs in the page.

A kxhall (SQLite) serves the page with --web. A page goes live (?stream,
as its "Go live" button does) while a script plays KXEGAHI in real time and
takes two screen captures; a second page opens the watch link (/live/ID,
which the hall sends to the page) as soon as the note shows it, and plays
the run as its lines arrive: its captures, taken at the same ticks, are the
same pictures. Its overlay names the live run, the program and the score.
The player's page reaches the hall through a proxy that cuts its
connection once (a batch taken whose answer is lost, then 3 s of nothing):
the page sends again from the hall's count, and the hall's lines are the
recording's, none lost or doubled.
Then the recording the first page made is watched as a recording: the
overlay's pause button clicked with the mouse and its faster button tapped
on a touch screen do what F1 and F10 do, and a tap on the seek bar takes
the recording there."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_run import Browser, wait_for_exit  # noqa: E402
from page_hall_test import site_with_script  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import cutting_proxy  # noqa: E402

SCRIPT = ("20 key p\n40 key Space\n60 key Up\n90 screen live-1.png\n120 key Space\n"
          "150 screen live-2.png\n170 quit\n")
PLAYER = "?program=KXEGAHI&noworker&record&stream&script=hall-run.txt"
# Two tabs play at once: neither may be slowed down as a tab out of sight.
FLAGS = ["--disable-background-timer-throttling", "--disable-renderer-backgrounding",
         "--disable-backgrounding-occluded-windows"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


NOTE = "document.getElementById('note').textContent"


def wait_for(browser, session, expression, seconds, what):
    end = time.monotonic() + seconds
    # A page being replaced has no Module for a moment.
    guarded = f"(() => {{ try {{ return ({expression}); }} catch (e) {{ return null; }} }})()"
    while time.monotonic() < end:
        value = browser.evaluate(session, guarded)
        if value:
            return value
        time.sleep(0.05)
    sys.exit(f"{what} (the note: {browser.evaluate(session, NOTE)!r})")


def center(browser, session, element):
    box = browser.evaluate(session, f"JSON.stringify(document.getElementById('{element}')"
                                    ".getBoundingClientRect())")
    box = json.loads(box)
    return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2, box


def click(browser, session, element):
    x, y, _ = center(browser, session, element)
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", session, type=kind, x=x, y=y, button="left",
                     clickCount=1)


def tap(browser, session, x, y):
    browser.call("Input.dispatchTouchEvent", session, type="touchStart",
                 touchPoints=[{"x": x, "y": y, "id": 1}])
    browser.call("Input.dispatchTouchEvent", session, type="touchEnd", touchPoints=[])


def replay_line(browser, session):
    return browser.evaluate(session, "Module.kxPage.replayNow || ''")


def main():
    build, site = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="kx-page-live-") as work:
        folder = site_with_script(site, work)
        with open(os.path.join(folder, "hall-run.txt"), "w") as f:
            f.write(SCRIPT)
        port = free_port()
        base = f"http://127.0.0.1:{port}"
        hall = subprocess.Popen(
            [os.path.join(build, "kxhall"), "serve", "--listen", f"127.0.0.1:{port}",
             "--database", f"sqlite:{os.path.join(work, 'hall.db')}",
             "--programs", os.path.join(build, "dos"), "--web", folder, "--workers", "0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        browser = Browser(FLAGS)
        proxy = None
        try:
            for _ in range(100):
                try:
                    urllib.request.urlopen(f"{base}/api/hall", timeout=1)
                    break
                except OSError:
                    time.sleep(0.1)
            proxy = cutting_proxy.start(0, port, after=3, outage=3.0)
            through = f"http://127.0.0.1:{proxy.port}"
            _, player = browser.open(f"{through}/play/{PLAYER}")
            note = wait_for(browser, player,
                            "(t => t.startsWith('Live: watch at ') && t)"
                            "(document.getElementById('note').textContent)", 30,
                            "the player's page never went live")
            watch = note[len("Live: watch at "):]
            if not watch.startswith(f"{through}/live/"):
                sys.exit(f"the note says {note!r}")
            link = browser.evaluate(player, "(a => !a.hidden && a.href)(document.getElementById('live-link'))")
            if link != watch:
                sys.exit(f"the watch link beside the button is {link!r}, not {watch!r}")
            # The watcher asks the hall itself: the cut is the player's.
            watch = base + watch[len(through):]
            _, watcher = browser.open(watch)
            played = wait_for_exit(browser, player, 120)
            seen = wait_for_exit(browser, watcher, 120)
            if played["exit"] != 0 or seen["exit"] != 0:
                sys.exit(f"a page failed: player {played['exit']} {played['log'][-300:]!r}, "
                         f"watcher {seen['exit']} {seen['log'][-300:]!r}")
            shots = dict(played["captures"])
            if sorted(shots) != ["live-1.png", "live-2.png"]:
                sys.exit(f"the player's page took {sorted(shots)}")
            if dict(seen["captures"]) != shots:
                sys.exit("the watcher's captures are not the player's: "
                         f"{[(n, shots.get(n) == t) for n, t in seen['captures']]}")
            shown = json.loads(browser.evaluate(watcher, "JSON.stringify(Module.kxPage.overlayShown)"))
            if not shown["who"].startswith("LIVE") or not shown["what"].startswith("KXEGAHI \u00b7 score "):
                sys.exit(f"the watcher's overlay shows {shown}")
            final = wait_for(browser, player,
                             "(t => t.startsWith('Live run sent') && t)"
                             "(document.getElementById('note').textContent)", 20,
                             "the player's page never sent the whole run")

            # The recording, watched: the overlay's buttons by mouse and touch.
            recording = browser.evaluate(player, "new TextDecoder().decode("
                                         "FS.readFile(Module.kxPage.recordFile))")
            if proxy.cuts != 1:
                sys.exit("the proxy never cut the player's connection")
            run_id = watch.rsplit("/", 1)[1]
            with urllib.request.urlopen(f"{base}/api/live/{run_id}?from=0", timeout=30) as answer:
                hall_lines = json.load(answer)["lines"]
            lines = [line for line in recording.split("\n") if line.strip()]
            first_timed = next(i for i, line in enumerate(lines) if line[0].isdigit())
            if hall_lines != lines[first_timed:]:
                sys.exit(f"the hall's lines are not the recording's: {hall_lines} against "
                         f"{lines[first_timed:]}")
            # A touch screen from the page's start, as a phone's.
            browser.call("Page.bringToFront", player)
            browser.call("Emulation.setTouchEmulationEnabled", player, enabled=True, maxTouchPoints=2)
            browser.evaluate(player, f"Module.kxPage.playRecording({json.dumps(recording)})")
            wait_for(browser, player, "(Module.kxPage.replayNow || '').startsWith('replay ')", 60,
                     "the recording never played")
            shown = json.loads(wait_for(browser, player,
                                        "JSON.stringify(Module.kxPage.overlayShown || null) !== 'null'"
                                        " && JSON.stringify(Module.kxPage.overlayShown)", 10,
                                        "no overlay over the recording"))
            if not shown["who"].startswith("Recording") or "KXEGAHI" not in shown["what"]:
                sys.exit(f"the recording's overlay shows {shown}")
            click(browser, player, "replay-pause")
            wait_for(browser, player, "(Module.kxPage.replayNow || '').endsWith(' paused')", 10,
                     f"the pause button did not pause: {replay_line(browser, player)!r}")
            x, y, _ = center(browser, player, "replay-faster")
            tap(browser, player, x, y)
            wait_for(browser, player, "(Module.kxPage.replayNow || '').includes(' x2')", 10,
                     f"a tap on faster did not speed up: {replay_line(browser, player)!r}")
            click(browser, player, "replay-pause")
            _, _, bar = center(browser, player, "seek")
            tap(browser, player, bar["x"] + bar["width"] * 0.8, bar["y"] + bar["height"] / 2)
            wait_for(browser, player,
                     "(l => { const m = /replay (\\d+):(\\d+) \\/ (\\d+):(\\d+)/.exec(l);"
                     " return m && 60 * m[1] + +m[2] >= 0.7 * (60 * m[3] + +m[4]); })"
                     "(Module.kxPage.replayNow || '')", 20,
                     f"a tap on the seek bar did not go there: {replay_line(browser, player)!r}")
            print(f"page_live_test: the watcher saw the player's pictures; {final} "
                  f"({len(hall_lines)} lines, whole after a cut); "
                  "the overlay's buttons steer a recording")
        finally:
            if proxy:
                proxy.close()
            browser.close()
            hall.terminate()
            hall.wait(timeout=30)


if __name__ == "__main__":
    main()
