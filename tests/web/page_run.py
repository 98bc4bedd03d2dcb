"""Runs the page in headless Chromium and reads back what a script run left
in it: the captures and the exit status. Chromium is driven over its
DevTools pipe (file descriptors 3 and 4, JSON messages ending in NUL)."""
import functools
import http.server
import json
import os
import subprocess
import tempfile
import threading
import time

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--mute-audio",
    "--disable-dev-shm-usage",
    "--remote-debugging-pipe",
]

READ_CAPTURES = """JSON.stringify({
  exit: document.body.dataset.exit === undefined ? null : Number(document.body.dataset.exit),
  log: document.getElementById('log').textContent,
  captures: Array.from(document.querySelectorAll('pre[data-capture]'),
                       pre => [pre.dataset.capture, pre.textContent])})"""


class Server:
    """Serves `folder` on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser:
    def __init__(self, extra_flags=()):
        self.profile = tempfile.TemporaryDirectory(prefix="kx-chromium-")
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # Chromium reads commands on fd 3 and writes answers on fd 4.
        def connect():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)
        self.process = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, *extra_flags, "--user-data-dir=" + self.profile.name, "about:blank"],
            preexec_fn=connect, pass_fds=(3, 4),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.next_id = 0
        self.buffer = b""

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chrome, 1 << 16)
                if not chunk:
                    raise RuntimeError("chromium went away")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]

    def open(self, url):
        """A new tab at `url`: (target, session)."""
        target = self.call("Target.createTarget", url=url)["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        # The tab starts at about:blank: wait for the page itself.
        for _ in range(600):
            try:
                if self.evaluate(session, "location.href !== 'about:blank' && document.readyState !== 'loading'"):
                    break
            except RuntimeError:
                pass
            time.sleep(0.05)
        return target, session

    def evaluate(self, session, expression, wait=False):
        """The value of a JavaScript expression in the tab (a promise's
        value with `wait`)."""
        for attempt in range(50):
            try:
                result = self.call("Runtime.evaluate", session, expression=expression,
                                   returnByValue=True, awaitPromise=wait)
                break
            except RuntimeError as error:
                # A page that was replaced meanwhile: ask the new one.
                if "context was destroyed" not in str(error) and "Cannot find context" not in str(error):
                    raise
                time.sleep(0.1)
        else:
            raise RuntimeError(f"{expression}: the page kept changing")
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def press(self, session, code, key, number):
        """A key pressed and released in the tab: its DOM code, key and
        Windows key code."""
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", session, type=kind, code=code, key=key,
                      windowsVirtualKeyCode=number)

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        self.profile.cleanup()


def run_page(url, timeout=300, browser=None, check=None, flags=(), during=None):
    """Opens `url`, waits until the body has data-exit (or `timeout`
    seconds), and returns {exit, log, captures: [(name, text)]}, with
    `check` (a JavaScript expression) evaluated at the end as "check". A
    `browser` given stays open: its storage is kept for the next page.
    `flags`: more Chromium flags; `during(browser, session)` acts on the
    page while it runs."""
    own = browser is None
    if own:
        browser = Browser(flags)
    try:
        target, session = browser.open(url)
        if during:
            during(browser, session)
        state = wait_for_exit(browser, session, timeout)
        if check:
            state["check"] = browser.call("Runtime.evaluate", session, expression=check,
                                          returnByValue=True)["result"].get("value")
        browser.call("Target.closeTarget", targetId=target)
        return state
    finally:
        if own:
            browser.close()


def wait_for_exit(browser, session, timeout=300):
    """{exit, log, captures} once the tab's body has data-exit."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = browser.call("Runtime.evaluate", session, expression=READ_CAPTURES,
                                  returnByValue=True)["result"]
        except RuntimeError:
            result = {}  # the tab is between two pages
        state = json.loads(result["value"]) if result.get("type") == "string" else None
        if state and state["exit"] is not None:
            return state
        if time.monotonic() > deadline:
            raise RuntimeError(f"the page did not finish within {timeout} s: {state}")
        time.sleep(0.2)
