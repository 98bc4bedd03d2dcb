#!/usr/bin/env python3
"""page-latency.py WEB_SITE_DIR [KEYS]: the host's part of a key's latency
in the page, in headless Chromium, as measure-latency gives it natively.

The page runs KXEGAHI; a game is started and KEYS (default 200) keys (Left
or Right, every tenth Enter) are sent through DevTools at random moments.
Marks kept by the page (wrapping its own hooks, the page unchanged):
the key event's time stamp; the machine taking the key; the machine's
sleeps that ended by its clock (not by the key); each picture put on the
canvas and the next animation frame after it (when the browser shows it).
Prints the median, 95th percentile and maximum, in ms, of
  key:     from the later of the key event and the machine's last wake by
           its clock to the machine taking the key
  picture: from the first picture put after the key to the next frame
  host:    the two together (the game's own wait for its next tick apart)"""
import json
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_run  # noqa: E402
import page_test  # noqa: E402

MARKS = """(function () {
  const marks = window.kxLatency = {keys: [], taken: [], woke: [], shown: []};
  const page = Module.kxPage;
  addEventListener('keydown', function (event) { marks.keys.push(event.timeStamp); }, true);
  let byKey = false;
  const pushKey = page.pushKey;
  page.pushKey = function (code, modifiers) { byKey = true; pushKey(code, modifiers); byKey = false; };
  const sleep = Module.kxSleep;
  Module.kxSleep = function (ms, wakeUp) {
    sleep(ms, function () { if (!byKey) marks.woke.push(performance.now()); wakeUp(); });
  };
  const takeKey = Module.kxTakeKey;
  Module.kxTakeKey = function (buffer, size) {
    const got = takeKey(buffer, size);
    if (got >= 0) marks.taken.push(performance.now());
    return got;
  };
  const show = Module.kxShow;
  Module.kxShow = function (rgba, width, height, rects) {
    const put = performance.now();
    show(rgba, width, height, rects);
    requestAnimationFrame(function () { marks.shown.push([put, performance.now()]); });
  };
  return true;
})()"""

KEYS = {"left": ("ArrowLeft", "ArrowLeft", 37), "right": ("ArrowRight", "ArrowRight", 39),
        "enter": ("Enter", "Enter", 13)}


def figures(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return "median %.3f ms, p95 %.3f ms, max %.3f ms" % (statistics.median(values), p95, values[-1])


def press(browser, session, name):
    code, key, number = KEYS[name]
    browser.press(session, code, key, number)


def measure(site_dir, count):
    with page_test.served_site(site_dir) as (_, _, base):
        browser = page_run.Browser()
        try:
            _, session = browser.open(base + "index.html?program=KXEGAHI")
            browser.evaluate(session, page_test.WAIT_RUNNING, wait=True)
            for pause, code, key, _text, number in page_test.KEYS_TYPED[:3]:
                time.sleep(pause + 0.5)
                browser.press(session, code, key, number)
            time.sleep(2)
            browser.evaluate(session, MARKS)
            chance = random.Random(7)
            for n in range(1, count + 1):
                time.sleep(chance.uniform(0.06, 0.16))
                press(browser, session, "enter" if n % 10 == 0 else chance.choice(["left", "right"]))
            time.sleep(0.5)
            return browser.evaluate(session, "JSON.stringify(window.kxLatency)")
        finally:
            browser.close()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    marks = json.loads(measure(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 200))
    woke, shown = sorted(marks["woke"]), sorted(marks["shown"])
    key_part, picture_part, host = [], [], []
    for sent, taken in zip(marks["keys"], marks["taken"]):
        ready = max([sent] + [w for w in woke if sent <= w <= taken])
        after = [pair for pair in shown if pair[0] >= taken]
        if not after:
            continue
        key_part.append(taken - ready)
        picture_part.append(after[0][1] - after[0][0])
        host.append(key_part[-1] + picture_part[-1])
    print("keys: %d sent, %d taken, %d measured" % (len(marks["keys"]), len(marks["taken"]), len(host)))
    print("key:     " + figures(key_part))
    print("picture: " + figures(picture_part))
    print("host:    " + figures(host))


if __name__ == "__main__":
    main()
