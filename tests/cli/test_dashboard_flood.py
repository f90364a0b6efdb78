# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix dashboard under a flood of clients that have no session, while its page streams in
headless Chromium: large bodies (also from another page's origin), headers sent a line every
two seconds, and a thousand event streams. The page's own requests are answered throughout,
and the server's memory stays small during the flood and after it.

The limits are the ones a bench dashboard must keep, set far above what it does so that a busy
machine cannot fail the test: /api/state answers in about a millisecond here and the server
holds about 20 MB, against the 1 s and 100 MB allowed. A build with AddressSanitizer holds
some 150 MB before anything happens and keeps what is freed in its quarantine: there the memory
says nothing of the dashboard's, and only the answers are held to their limit."""

import http.client
import pathlib
import socket
import subprocess
import threading
import time

from conftest import BRELLIX
from dashboard_support import dashboard_on, load_option, plots_show, wait_for

LOADS = [
    (1.5, -2.25, 10.0, 0.125, -0.05, 0.02),
    (12.0, -7.5, 30.0, -0.4, 0.25, 0.6),
]
ANSWER_WITHIN = 1.0  # seconds
MEMORY_LIMIT = 100 * 1024 * 1024  # bytes
BODY = 16 * 1024 * 1024
ROUNDS = 3
PARALLEL_BODIES = 24
SLOW_CLIENTS = 60
EVENT_STREAMS = 1000


def sanitized(program):
    """Whether the program was built with AddressSanitizer (it loads the sanitizer's library)."""
    return "libasan" in subprocess.run(["ldd", program], capture_output=True, text=True).stdout


def memory(pid, field="VmRSS"):
    """The process's resident memory now (VmRSS) or at its highest so far (VmHWM), in bytes."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1]) * 1024
    raise AssertionError(field + " not found")


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=10)


def large_body(port, origin):
    """A POST of 16 MiB without a session, sent as fast as the server takes it."""
    head = (f"POST /api/claim HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/octet-stream\r\nContent-Length: {BODY}\r\n" +
            (f"Origin: {origin}\r\n" if origin else "") + "\r\n").encode()
    chunk = b"\0" * (1024 * 1024)
    try:
        with connect(port) as s:
            s.sendall(head)
            for _ in range(BODY // len(chunk)):
                s.sendall(chunk)
            s.recv(4096)
    except OSError:
        pass  # refused, and closed under the sender's feet: as it should be


class Flood:
    """Every kind of stranger at once, on threads, until stop()."""

    def __init__(self, port):
        self.port = port
        self.done = threading.Event()
        self.threads = [threading.Thread(target=f, daemon=True)
                        for f in (self.bodies, self.slow_headers, self.event_streams)]
        self.counts = {"bodies": 0, "slow lines": 0, "event streams": 0}

    def start(self):
        for t in self.threads:
            t.start()

    def stop(self):
        self.done.set()
        for t in self.threads:
            t.join(timeout=60)

    def bodies(self):
        for round_ in range(ROUNDS):
            origin = "http://attacker.example" if round_ % 2 else None
            senders = [threading.Thread(target=large_body, args=(self.port, origin))
                       for _ in range(PARALLEL_BODIES)]
            for s in senders:
                s.start()
            for s in senders:
                s.join(timeout=60)
            self.counts["bodies"] += len(senders)

    def slow_headers(self):
        sockets = []
        for _ in range(SLOW_CLIENTS):
            s = connect(self.port)
            s.sendall(f"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n".encode())
            sockets.append(s)
        n = 0
        while not self.done.wait(2.0):
            for s in list(sockets):
                try:
                    s.sendall(f"X-Line-{n}: slow\r\n".encode())
                    self.counts["slow lines"] += 1
                except OSError:
                    # Cut off at the header's deadline: a new one takes its place.
                    sockets.remove(s)
                    s.close()
                    try:
                        fresh = connect(self.port)
                        fresh.sendall(b"GET /api/state HTTP/1.1\r\n")
                        sockets.append(fresh)
                    except OSError:
                        pass
            n += 1
        for s in sockets:
            s.close()

    def event_streams(self):
        held = []
        request = f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n".encode()
        while not self.done.is_set():
            for _ in range(EVENT_STREAMS):
                try:
                    s = connect(self.port)
                    s.sendall(request)
                    held.append(s)
                    self.counts["event streams"] += 1
                except OSError:
                    pass
            # Held open, unread, until the next thousand.
            if self.done.wait(3.0):
                break
            for s in held:
                s.close()
            held = []
        for s in held:
            s.close()


def test_strangers_cannot_lock_out_the_page_nor_fill_the_memory():
    with dashboard_on([("--load", load_option(load)) for load in LOADS]) as (_, dashboard,
                                                                             browser):
        pid = dashboard.process.pid
        port = int(dashboard.base.rsplit(":", 1)[1])
        for index, load in enumerate(LOADS):
            wait_for(lambda: plots_show(browser, index, load), f"controller {index} plotted")
        # The page's way: one connection kept open, its session in each request.
        page = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        session = {"X-Brellix-Session": dashboard.session}

        def ask_state(connection):
            start = time.monotonic()
            connection.request("GET", "/api/state", headers=session)
            response = connection.getresponse()
            body = response.read()
            assert response.status == 200, body
            return time.monotonic() - start

        ask_state(page)
        before = memory(pid)
        received = browser.js("return window.brellixDashboard.received(0)")
        read = dashboard.state()["stations"][0]["records_read"]

        flood = Flood(port)
        flood.start()
        try:
            slowest = {"kept": 0.0, "new": 0.0}
            highest = before
            flood_start = time.monotonic()
            while flood.threads[0].is_alive() or time.monotonic() < flood_start + 12:
                slowest["kept"] = max(slowest["kept"], ask_state(page))
                # A new connection too, as a newly opened tab makes.
                fresh = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                slowest["new"] = max(slowest["new"], ask_state(fresh))
                fresh.close()
                highest = max(highest, memory(pid))
                time.sleep(0.1)
        finally:
            flood.stop()
        during = time.monotonic() - flood_start
        peak = memory(pid, "VmHWM")

        # The page streamed on: its records came as the server read them.
        page_got = browser.js("return window.brellixDashboard.received(0)") - received
        server_read = dashboard.state()["stations"][0]["records_read"] - read
        time.sleep(2.0)
        after = memory(pid)
        assert ask_state(page) <= ANSWER_WITHIN
        page.close()
    report = (f"flood of {during:.0f} s: {flood.counts}; slowest answers {slowest}; memory "
              f"before {before / 1e6:.0f} MB, highest seen {highest / 1e6:.0f} MB, peak "
              f"{peak / 1e6:.0f} MB, after {after / 1e6:.0f} MB; the page took {page_got} of "
              f"the {server_read} records read")
    print(report)
    assert flood.counts["bodies"] == ROUNDS * PARALLEL_BODIES, report
    assert flood.counts["slow lines"] >= SLOW_CLIENTS * 3, report
    assert flood.counts["event streams"] >= EVENT_STREAMS, report
    assert max(slowest.values()) <= ANSWER_WITHIN, report
    if not sanitized(BRELLIX):
        assert peak < MEMORY_LIMIT and after < MEMORY_LIMIT, report
    assert server_read > 0 and page_got >= 0.9 * server_read, report
    assert "stopping" in dashboard.stderr
