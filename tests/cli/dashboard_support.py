# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""What the dashboard's tests and its measurement script share: `brellix dashboard` run as a
process, plain HTTP requests to it, and headless Chromium driven through chromedriver (Debian's
chromium and chromium-driver, with python3-selenium), both found on PATH."""

import contextlib
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from conftest import BRELLIX, Simulator, _environment


def find():
    """The paths of chromium and chromedriver, or None when either is missing."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    return (chromium, driver) if chromium and driver else None


class Browser:
    """One headless Chromium with a new, empty profile, removed again by quit()."""

    def __init__(self, width=1400, height=1000, flags=()):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        paths = find()
        if not paths:
            raise RuntimeError("chromium and chromedriver are needed: run scripts/install-deps")
        chromium, driver = paths
        self.profile = tempfile.mkdtemp(prefix="brellix-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile,
                     "--window-size=%d,%d" % (width, height), *flags):
            options.add_argument(flag)
        # Chromium's own sandbox cannot start as root; anyone else keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        try:
            self.driver = webdriver.Chrome(options=options, service=Service(driver))
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_page_load_timeout(20)
        self.driver.set_script_timeout(10)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def viewport(self, width, height, mobile=False):
        """Lays the page out `width` by `height` CSS pixels, as a window (or with `mobile`, a
        phone's screen) of that size would: headless Chromium keeps its windows at least 500
        pixels wide."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def wait_for(condition, what, seconds=15.0, step=0.05):
    """Polls `condition` until it gives a true value, which is returned; fails naming `what`
    once `seconds` have passed."""
    deadline = time.monotonic() + seconds
    last = None
    while True:
        try:
            last = condition()
        except Exception as error:  # the page may be between two states
            last = error
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            raise AssertionError("waited %.0f s for %s; last seen: %r" % (seconds, what, last))
        time.sleep(step)


class Dashboard:
    """`brellix dashboard` on a free port of the loopback address, stopped by stop() as Ctrl-C
    would. `url` is the printed URL with its link, which opens the page once (a browser's);
    requests of the test go with a session of their own, traded for another link (Enter at the
    dashboard's standard input prints one)."""

    def __init__(self, brellix, *args, env=None):
        self.process = subprocess.Popen(
            [brellix, "dashboard", "--listen", "127.0.0.1:0", *args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            start_new_session=True, env=env)
        self._pending = b""
        self.stderr = ""
        self.url = self.next_line(15.0)
        if not self.url.startswith("http://"):
            self.stop()
            raise RuntimeError("brellix dashboard printed no URL: " + self.url + self.stderr)
        self.base, self.token = self.url.split("/?token=")
        self._session = None

    def next_line(self, seconds=15.0):
        """The next line of the dashboard's standard output, waiting at most `seconds`."""
        deadline = time.monotonic() + seconds
        fd = self.process.stdout.fileno()
        while b"\n" not in self._pending and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line.decode().strip()

    def new_link(self):
        """Another URL with a fresh link, as Enter at the terminal gives one."""
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()
        url = self.next_line(15.0)
        assert url.startswith(self.base + "/?token="), url
        return url

    def trade(self, url):
        """The session a program gets for the link of `url`: (status, body)."""
        token = url.split("/?token=")[1]
        status, _, body = self.request("/api/session", method="POST", session=False,
                                       headers={"X-Brellix-Token": token})
        return status, json.loads(body)

    @property
    def session(self):
        """The test's own session, traded for a link of its own on first use."""
        if self._session is None:
            status, body = self.trade(self.new_link())
            assert status == 200, body
            self._session = body["session"]
        return self._session

    def request(self, path, method="GET", headers=None, session=True, data=None, timeout=10):
        """(status, headers, body) of one request; the test's session goes in its header
        unless told not."""
        all_headers = {"X-Brellix-Session": self.session} if session else {}
        all_headers.update(headers or {})
        if method == "POST" and data is None:
            data = b""
        # A file goes as it is, as the page sends it (urllib would call it form data).
        if data is not None and "Content-Type" not in all_headers:
            all_headers["Content-Type"] = "application/octet-stream"
        req = urllib.request.Request(self.base + path, method=method, headers=all_headers, data=data)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return response.status, response.headers, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    def state(self):
        status, _, body = self.request("/api/state")
        assert status == 200, body
        return json.loads(body)

    def writer(self):
        """The headers of a request of the writing tab: a claim of the test's own."""
        status, _, body = self.request("/api/claim", method="POST")
        assert status == 200, body
        answer = json.loads(body)
        assert answer["role"] == "writer", answer
        return {"X-Brellix-Writer": answer["writer"]}

    def stop(self, seconds=20.0):
        """Ends the dashboard with SIGINT; its exit status. Its standard error is kept. Once
        stopped, it stays so: a second call only gives the exit status again."""
        if self.process.stderr.closed:
            return self.process.returncode
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr = self.process.stderr.read().decode("latin-1")
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except BrokenPipeError:
                pass
        return self.process.returncode


@contextlib.contextmanager
def dashboard_on(simulators, *args, env=None, prepare=None, **browser_options):
    """brellix dashboard ARGS over one brellix-sim controller for each tuple of options in
    `simulators`, and headless Chromium showing its page: yields (sims, dashboard, browser) and
    stops all of them afterwards. `prepare(sims)` runs before the dashboard starts, and the
    browser opens once every controller streams."""
    sims = [Simulator(*options) for options in simulators]
    dashboard = browser = None
    try:
        if prepare:
            prepare(sims)
        dashboard = Dashboard(BRELLIX, *[a for sim in sims for a in ("--port", sim.port)], *args,
                              env=env or _environment())
        wait_for(lambda: all_streaming(dashboard), "every controller streaming", seconds=30)
        browser = Browser(**browser_options)
        browser.driver.get(dashboard.url)
        yield sims, dashboard, browser
    finally:
        if browser:
            browser.quit()
        if dashboard:
            dashboard.stop()
        for sim in sims:
            sim.stop()


def all_streaming(dashboard):
    """True once every controller of the dashboard streams; else fails naming each one's state
    and message, which a wait that gives up then shows."""
    states = [s["state"] + (": " + s["message"] if s["message"] else "")
              for s in dashboard.state()["stations"]]
    if all(state == "streaming" for state in states):
        return True
    raise AssertionError(states)


# What the page shows, as its tests read it.

def load_option(load):
    return ":".join(str(v) for v in load)


def plotted(browser, index):
    return browser.js("return window.brellixDashboard.plotted(arguments[0])", index)


def plots_show(browser, index, load, after=None):
    """The last values plotted for controller `index` are `load`, from a record after `after`."""
    p = plotted(browser, index)
    if not p or p["points"] < 5 or (after is not None and p["time"] <= after):
        return None
    close = all(abs(v - want) <= 1e-9 for v, want in zip(p["values"], load))
    return p if close else None


def station_node(browser, index):
    return browser.driver.find_element("css selector", f'section.station[data-station="{index}"]')
