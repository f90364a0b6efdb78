# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Who gets into brellix dashboard, and where it listens: the printed URL opens the page once
(its token is traded for a session cookie and is dead from then on, whatever a browser's history
keeps of it), another link is printed on request, an address in use is refused, and every
refusal is a JSON message."""

import json
import shutil
import socket
import sqlite3
import subprocess

import pytest

from conftest import BRELLIX, _environment, run
from dashboard_support import Browser, Dashboard, plots_show, station_node, wait_for

LOAD = (1.5, -2.25, 10.0, 0.125, -0.05, 0.02)


def visited_urls(profile):
    """The addresses Chromium's history database holds, once the browser has closed it."""
    copy = profile + "-history"
    shutil.copy(profile + "/Default/History", copy)
    with sqlite3.connect(copy) as db:
        return [row[0] for row in db.execute("SELECT url FROM urls")]


def test_the_printed_url_opens_the_page_once(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    first = second = None
    try:
        first = Browser()
        first.driver.get(dashboard.url)
        wait_for(lambda: plots_show(first, 0, LOAD), "the page streaming")
        assert first.driver.current_url == dashboard.base + "/"
        # The session is a cookie the page's scripts cannot read, sent to this server only.
        cookies = first.driver.get_cookies()
        assert [(c["name"], c["httpOnly"], c["sameSite"]) for c in cookies] == [
            ("brellix_session_" + dashboard.base.rsplit(":", 1)[1], True, "Strict")]
        assert first.js("return document.cookie") == ""
        # The same browser may open more tabs, with the used URL too: it has its session.
        first.driver.switch_to.new_window("tab")
        first.driver.get(dashboard.url)
        wait_for(lambda: plots_show(first, 0, LOAD), "a second tab streaming")

        # Anyone else with the URL gets nothing, and is told why.
        second = Browser()
        second.driver.get(dashboard.url)
        banner = wait_for(lambda: (lambda b: b.is_displayed() and b.text)(
            second.driver.find_element("id", "no-session")), "the page's refusal")
        assert banner.startswith("This link has been used already: each link that brellix "
                                 "dashboard prints opens the page once"), banner
        assert "Press Enter in the terminal where brellix dashboard runs" in banner
        assert second.driver.current_url == dashboard.base + "/"
        assert second.js("return window.brellixDashboard.stations()") == 0
        assert second.js("return fetch('/api/state').then(r => r.status)") == 403
        status, body = dashboard.trade(dashboard.url)
        assert (status, body["error"]) == (403, "this link was used already: each one opens the "
                                                "dashboard once (Enter at the dashboard's "
                                                "terminal prints another)")
        # A new link, asked for at the terminal, lets the second one in.
        second.driver.get(dashboard.new_link())
        wait_for(lambda: plots_show(second, 0, LOAD), "the second browser streaming")

        # What the first browser's history keeps opens nothing any more.
        profile = first.profile
        first.driver.quit()
        urls = visited_urls(profile)
        shutil.rmtree(profile, ignore_errors=True)
        first = None
        with_token = [u for u in urls if "token=" in u]
        assert dashboard.url in with_token, urls
        for url in with_token:
            assert dashboard.trade(url)[0] == 403, url
    finally:
        for browser in (first, second):
            if browser:
                browser.quit()
        dashboard.stop()


def test_a_wrong_link_is_told_apart_from_a_used_one(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    browser = Browser()
    try:
        browser.driver.get(dashboard.base + "/?token=" + "0" * 32)
        banner = wait_for(lambda: (lambda b: b.is_displayed() and b.text)(
            browser.driver.find_element("id", "no-session")), "the refusal")
        assert banner.startswith("This link is not one that the running brellix dashboard made")
        status, body = dashboard.trade(dashboard.base + "/?token=" + "0" * 32)
        assert (status, body["error"]) == (
            403, "the link's token is missing or wrong: give it in the X-Brellix-Token header")
    finally:
        browser.quit()
        dashboard.stop()


def test_an_address_in_use_is_refused(sim):
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    holder.listen()
    port = holder.getsockname()[1]
    try:
        r = run("dashboard", "--port", sim.port, "--listen", f"127.0.0.1:{port}")
        assert r.returncode == 1, r
        assert (f"cannot listen on 127.0.0.1:{port}: another program listens there already (a "
                "dashboard started before?); stop it, or give --listen with another port (port "
                "0 picks a free one)") in r.stderr, r
        assert r.stdout == ""
    finally:
        holder.close()


def test_a_second_dashboard_on_the_first_ones_port_is_refused(simulator):
    sims = [simulator(), simulator()]
    first = Dashboard(BRELLIX, "--port", sims[0].port, env=_environment())
    try:
        port = first.base.rsplit(":", 1)[1]
        r = run("dashboard", "--port", sims[1].port, "--listen", f"127.0.0.1:{port}")
        assert r.returncode == 1 and "another program listens there already" in r.stderr, r
        # The first one answers every request as before.
        for _ in range(20):
            assert first.request("/api/state")[0] == 200
    finally:
        first.stop()


def test_port_0_picks_a_free_port_and_says_which(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    try:
        port = int(dashboard.base.rsplit(":", 1)[1])
        assert port > 0
        wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming")
    finally:
        dashboard.stop()
    assert f"dashboard: listening on 127.0.0.1:{port}; 1 controller" in dashboard.stderr


def test_every_address_prints_a_url_for_each_of_the_machines_addresses(sim):
    process = subprocess.Popen(
        [BRELLIX, "dashboard", "--port", sim.port, "--listen", "0.0.0.0:0"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        start_new_session=True, env=_environment())
    try:
        err = b""
        while b"open the URL" not in err:
            line = process.stderr.readline()
            assert line, err
            err += line
    finally:
        process.send_signal(2)
        out, rest = process.communicate(timeout=20)
    urls = out.decode().split()
    hosts = [u.split("//")[1].rsplit(":", 1)[0] for u in urls]
    tokens = {u.split("token=")[1] for u in urls}
    assert hosts[0] == "127.0.0.1" and "0.0.0.0" not in hosts, urls
    assert len(tokens) == 1, "one link, good once in whichever URL it is used"
    addresses = {a[4][0] for a in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)}
    assert hosts == ["127.0.0.1"] + sorted(set(hosts[1:])), hosts
    assert (addresses - {"127.0.0.1", "127.0.1.1"}) <= set(hosts), (addresses, hosts)
    assert b"not only on this machine" in err + rest


@pytest.fixture
def writer_dashboard(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming")
    yield dashboard, dashboard.writer()
    dashboard.stop()


# Requests refused by their header alone, each with a JSON message.
REFUSALS = [
    ("a microcode file over the limit", "/api/stations/0/flash", b"S" * (16 * 1024 * 1024 + 1),
     {}, 413, "a microcode file is at most 16384 KiB"),
    ("a body where none is taken", "/api/claim", b"x" * 1000, {}, 413,
     "this request takes no body"),
    ("an unknown request", "/api/stations/0/explode", b"", {}, 404,
     "no such controller or request"),
    ("a method the server does not take", "/api/state", None, {"method": "PUT"}, 405,
     "this server takes GET and POST requests only"),
]


@pytest.mark.parametrize("case,path,data,extra,status,error", REFUSALS,
                         ids=[r[0] for r in REFUSALS])
def test_every_refusal_is_a_json_message(writer_dashboard, case, path, data, extra, status, error):
    dashboard, writer = writer_dashboard
    method = extra.get("method", "POST")
    got, headers, body = dashboard.request(path, method=method, data=data, headers=writer)
    assert headers["Content-Type"] == "application/json", case
    assert (got, json.loads(body)["error"]) == (status, error), case
    # The controller streams on, untouched.
    assert dashboard.state()["stations"][0]["operation"] is None


def test_the_page_shows_a_refused_upload(sim, tmp_path):
    big = tmp_path / "big.mot"
    big.write_bytes(b"S1" * (8 * 1024 * 1024 + 1))
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    browser = Browser()
    try:
        browser.driver.get(dashboard.url)
        node = wait_for(lambda: station_node(browser, 0), "the card")
        wait_for(lambda: plots_show(browser, 0, LOAD), "streaming")
        node.find_element("css selector", ".mot-file").send_keys(str(big))
        node.find_element("css selector", 'button[data-transfer="flash"]').click()
        line = wait_for(lambda: (lambda o: o.is_displayed() and o.text)(
            node.find_element("css selector", ".outcome")), "the refusal")
        assert line == "Microcode update: a microcode file is at most 16384 KiB", line
    finally:
        browser.quit()
        dashboard.stop()
