#!/usr/bin/env python3
"""send-keys.py COUNT LOG: presses COUNT keys (Left or Right, every tenth Enter) on the X display through
XTEST (as xdotool does, without a process per key), at random moments, and
appends "key_sent N NANOSECONDS PID" (the monotonic clock) to LOG just
before each press goes to the display server."""
import ctypes
import os
import random
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main(count, log_path):
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("send-keys: no display")
    left, right, enter = (x11.XKeysymToKeycode(display, x11.XStringToKeysym(name))
                          for name in (b"Left", b"Right", b"Return"))
    log = os.open(log_path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    random.seed(7)
    for n in range(1, count + 1):
        # Not in step with the game's ticks: every phase of a tick comes.
        time.sleep(random.uniform(0.06, 0.16))
        # Enter now and then: after a crash the game waits for it.
        code = enter if n % 10 == 0 else random.choice((left, right))
        sent = time.monotonic_ns()
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        x11.XFlush(display)
        os.write(log, b"key_sent %d %d %d\n" % (n, sent, os.getpid()))
        time.sleep(0.03)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
