#!/usr/bin/env python3
"""latency-figures.py LOG...: the host's part of a key's latency from the marks
that KX_LATENCY_LOG writes, lines "WHAT SEQ NANOSECONDS PID" (the monotonic
clock):

  key_sent N  the N-th measured key went to the display server
  key_read N  the window read its N-th key from the display server
  key_in N    the machine took its N-th key
  woke        the machine's idle wait ended by its clock (the sound device's
              take, or the time of its next tick), not by an event
  drawn N     the machine began its N-th picture (the mark's time)
  shown N     the window sent picture N to the display

For each key: the key's part is key_in minus the later of key_sent and the
last "woke" between the two (until then the machine was idle, waiting for
the game's next tick: a key entering it earlier would be read no sooner);
the picture's part is shown minus drawn for the first picture begun after
key_in. The host's part is their sum. Several logs (runs) are pooled.
"""
import bisect
import statistics
import sys


def figures(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return "median %.3f ms, p95 %.3f ms, max %.3f ms" % (
        statistics.median(values), p95, values[-1])


def numbered_from(marks, since):
    later = sorted(ns for ns in marks.values() if ns >= since)
    return {n: ns for n, ns in enumerate(later, 1)}


def measured(path):
    """(key's part with the tick's wait, key's part, picture's part, host's part,
    keys sent, keys read) of one log."""
    marks, woke = {}, []
    with open(path) as log:
        for line in log:
            what, seq, ns, _pid = line.split()
            if what == "woke":
                woke.append(int(ns))
            else:
                marks.setdefault(what, {})[int(seq)] = int(ns)
    woke.sort()
    read, taken = marks.get("key_read", {}), marks.get("key_in", {})
    sent = marks.get("key_sent", {})
    if sent:
        # Keys pressed before the measured ones (to start the game) are not
        # counted: the measured keys are numbered from the first one sent.
        first = min(sent.values())
        read, taken = numbered_from(read, first), numbered_from(taken, first)
    else:
        sent = read
    drawn, shown = marks.get("drawn", {}), marks.get("shown", {})
    begun = sorted(drawn.items(), key=lambda item: item[1])
    begun_at = [ns for _, ns in begun]
    as_came, key_part, picture_part, host = [], [], [], []
    for n in sorted(taken):
        if n not in sent:
            continue
        t_sent, t_in = sent[n], taken[n]
        at = bisect.bisect_left(begun_at, t_in)
        if at == len(begun) or begun[at][0] not in shown:
            continue
        seq, t_begun = begun[at]
        last_woke = bisect.bisect_right(woke, t_in) - 1
        ready = max(t_sent, woke[last_woke]) if last_woke >= 0 else t_sent
        as_came.append((t_in - t_sent) / 1e6)
        key_part.append((t_in - ready) / 1e6)
        picture_part.append((shown[seq] - t_begun) / 1e6)
        host.append(key_part[-1] + picture_part[-1])
    return as_came, key_part, picture_part, host, len(sent), len(read)


def main(paths):
    parts = [[], [], [], []]
    sent = read = 0
    for path in paths:
        *values, keys_sent, keys_read = measured(path)
        for part, more in zip(parts, values):
            part.extend(more)
        sent, read = sent + keys_sent, read + keys_read
    as_came, key_part, picture_part, host = parts
    if not host:
        sys.exit("no key reached a picture: is the log empty?")
    print("keys: %d sent, %d read, %d measured" % (sent, read, len(host)))
    print("key, tick wait included: " + figures(as_came))
    print("key:     " + figures(key_part))
    print("picture: " + figures(picture_part))
    print("host:    " + figures(host))


if __name__ == "__main__":
    main(sys.argv[1:])
