#!/usr/bin/env python3
"""cutting_proxy.py LISTEN_PORT HALL_PORT [--after N] [--outage SECONDS]

A loopback TCP proxy between a live run's client and the hall that cuts
the connection once, the way a network does: the N-th batch a client sends
(POST /api/live/ID, counted from 1) reaches the hall, but its answer never
comes back; the client's connections are closed, and for SECONDS every new
one is closed as it is accepted. After that it forwards again. The client
must then send that batch again (taken once) and go on from the hall's
count. It prints "cut" when the cut begins and "mended" when it ends, and
stops by itself after 300 s.

Usable as a module too: start(listen_port, hall_port, after, outage)
returns the proxy, whose .cuts counts the cuts made."""
import argparse
import re
import socket
import sys
import threading
import time

BATCH = re.compile(rb"^POST /api/live/[0-9]+\?")


class CuttingProxy:
    def __init__(self, listen_port, hall_port, after, outage):
        self.hall_port = hall_port
        self.after = after
        self.outage = outage
        self.batches = 0
        self.cuts = 0
        self.down_until = 0.0
        self.lock = threading.Lock()
        self.open = set()
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", listen_port))
        self.server.listen(64)
        self.port = self.server.getsockname()[1]

    def serve(self, seconds=300):
        self.server.settimeout(0.2)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                client, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            if time.monotonic() < self.down_until:
                client.close()
                continue
            threading.Thread(target=self.pair, args=(client,), daemon=True).start()

    def close(self):
        self.server.close()

    def cut_all(self):
        with self.lock:
            for s in list(self.open):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def pair(self, client):
        try:
            hall = socket.create_connection(("127.0.0.1", self.hall_port), timeout=30)
        except OSError:
            client.close()
            return
        with self.lock:
            self.open.update((client, hall))
        swallow = threading.Event()
        threading.Thread(target=self.answers, args=(hall, client, swallow), daemon=True).start()
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                if BATCH.match(data):
                    with self.lock:
                        self.batches += 1
                        if self.batches == self.after and not self.cuts:
                            self.cuts += 1
                            swallow.set()
                hall.sendall(data)
        except OSError:
            pass
        finally:
            for s in (client, hall):
                try:
                    s.shutdown(socket.SHUT_WR)
                except OSError:
                    pass

    def answers(self, hall, client, swallow):
        try:
            while True:
                data = hall.recv(65536)
                if not data:
                    break
                if swallow.is_set():
                    # The hall took the batch; the client never hears it.
                    self.down_until = time.monotonic() + self.outage
                    print("cut", flush=True)
                    threading.Timer(self.outage, lambda: print("mended", flush=True)).start()
                    self.cut_all()
                    break
                client.sendall(data)
        except OSError:
            pass
        finally:
            with self.lock:
                self.open.discard(client)
                self.open.discard(hall)
            client.close()
            hall.close()


def start(listen_port, hall_port, after=3, outage=3.0):
    proxy = CuttingProxy(listen_port, hall_port, after, outage)
    threading.Thread(target=proxy.serve, daemon=True).start()
    return proxy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("listen_port", type=int)
    parser.add_argument("hall_port", type=int)
    parser.add_argument("--after", type=int, default=3)
    parser.add_argument("--outage", type=float, default=3.0)
    args = parser.parse_args()
    proxy = CuttingProxy(args.listen_port, args.hall_port, args.after, args.outage)
    proxy.serve()
    sys.exit(0 if proxy.cuts else 1)


if __name__ == "__main__":
    main()
