# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix dashboard against brellix-sim controllers with known loads, looked at through headless
Chromium: what the page plots, what the writing tab may do, and what is refused."""

import datetime
import json
import pathlib
import re

import pytest

from conftest import BRELLIX, _environment, recording, run
from dashboard_support import (Browser, Dashboard, dashboard_on, load_option, plots_show, plotted,
                               station_node, wait_for)

# Loads that are whole counts at the simulator's 40 counts per N and 1000 per N-m, so the page
# must show them exactly.
LOADS = [
    (1.5, -2.25, 10.0, 0.125, -0.05, 0.02),
    (12.0, -7.5, 30.0, -0.4, 0.25, 0.6),
]
AXES = ["FX", "FY", "FZ", "TX", "TY", "TZ"]
# Screenshots go beside the binaries in the build tree.
OUTPUT = pathlib.Path(BRELLIX).resolve().parent.parent / "test-output"


@pytest.fixture(scope="module")
def bench():
    """Two simulated controllers, the dashboard over both, and a browser showing it."""
    with dashboard_on([("--load", load_option(load)) for load in LOADS]) as bench:
        yield bench


def test_the_page_plots_both_controllers_at_their_loads(bench):
    sims, dashboard, browser = bench
    for index, load in enumerate(LOADS):
        wait_for(lambda: plots_show(browser, index, load), f"controller {index} plotted at {load}")
    assert browser.js("return window.brellixDashboard.stations()") == 2
    assert browser.js("return window.brellixDashboard.role()") == "writer"
    # The token left the address bar once the page had it.
    assert "token" not in browser.driver.current_url
    for index, sim in enumerate(sims):
        node = station_node(browser, index)
        assert node.find_element("css selector", ".port").text == sim.port
        assert node.find_element("css selector", ".serial").text == "FT12345"
        assert node.find_element("css selector", ".firmware").text == "6.01"
        # A rate not measured yet shows as "-": wait for a number, read once.
        rate = wait_for(lambda: (lambda words: words and words[0] != "-" and words[0])(
            node.find_element("css selector", ".rate").text.split()), "a record rate")
        assert 60 <= float(rate) <= 140, rate
        assert node.find_element("css selector", ".status").text == "0"
        cells = [c.text for c in node.find_elements("css selector", ".latest .value")]
        assert [float(c) for c in cells] == pytest.approx(LOADS[index])


def test_records_of_both_controllers_share_one_clock_in_the_csv(bench):
    sims, dashboard, browser = bench
    for index in range(2):
        wait_for(lambda: plots_show(browser, index, LOADS[index]), f"controller {index} streaming")

    def last_two_seconds(index):
        status, headers, body = dashboard.request(f"/api/stations/{index}/csv?seconds=2")
        assert status == 200, body
        assert headers["Content-Type"].startswith("text/csv")
        assert headers["X-Brellix-Time-Origin"].endswith("Z")
        described, columns, rows = recording(body.decode())
        assert columns == ["time", "status", "fx_N", "fy_N", "fz_N", "tx_N-m", "ty_N-m", "tz_N-m"]
        return headers, described, [[float(v) for v in row] for row in rows]

    tables = []
    for index in range(2):
        # The streams may have run for less than two seconds yet (this test may run first, or
        # right after the dashboard started): the CSV then holds all there is, and says so, so
        # wait until the history holds the two seconds asked for.
        headers, described, rows = wait_for(
            lambda: (lambda h, d, r: "X-Brellix-Cut-Short" not in h and (h, d, r))(
                *last_two_seconds(index)), f"two seconds of controller {index}")
        assert len(rows) >= 100, "two seconds at 100 records a second"
        times = [row[0] for row in rows]
        assert times == sorted(times)
        assert times[-1] - times[0] <= 2.0
        assert all(row[2:] == pytest.approx(LOADS[index]) for row in rows)
        tables.append(times)
        # The # lines of stream --csv: what a reader of the file alone needs to know.
        assert described["port"] == sims[index].port
        assert (described["serial-number"], described["units"]) == (
            "FT12345", "cal: forces in N, torques in N-m")
        assert described["bias-applied"] in ("yes", "no")
        assert described["firmware-version"] == "6.01"
        assert described["download"] == "the last 2 s"
        # The time column counts from the dashboard's start, which the start line dates.
        start = datetime.datetime.fromisoformat(described["start"])
        origin = datetime.datetime.fromisoformat(headers["X-Brellix-Time-Origin"].replace("Z", "+00:00"))
        assert abs((start - origin).total_seconds()) < 0.002
    # Both streams run at once on the one clock: their spans overlap.
    assert tables[0][0] < tables[1][-1] and tables[1][0] < tables[0][-1]
    # The page's button fetches the same.
    node = station_node(browser, 0)
    node.find_element("css selector", ".csv").click()
    wait_for(lambda: int(node.get_attribute("data-csv-lines") or 0) > 100, "the CSV in the page")


def test_a_csv_longer_than_the_history_says_it_is_cut_short(bench):
    _, dashboard, browser = bench
    wait_for(lambda: plots_show(browser, 0, LOADS[0]), "controller 0 streaming")
    # A day asked for of a dashboard that has run for seconds: all the history holds comes, and
    # the file, the response and the page say that it is less than was asked.
    status, headers, body = dashboard.request("/api/stations/0/csv?seconds=86400")
    assert status == 200, body
    described, _, rows = recording(body.decode())
    held = float(rows[-1][0]) - float(rows[0][0])
    assert re.fullmatch(r"the history held [0-9.]+ s of the 86400 s asked for",
                        headers["X-Brellix-Cut-Short"]), headers["X-Brellix-Cut-Short"]
    assert described["download"] == ("the last 86400 s, cut short: " +
                                     headers["X-Brellix-Cut-Short"] + ", which is all of it")
    assert abs(float(headers["X-Brellix-Cut-Short"].split()[3]) - held) <= 0.1
    node = station_node(browser, 0)
    node.find_element("css selector", ".csv-seconds").clear()
    node.find_element("css selector", ".csv-seconds").send_keys("86400")
    node.find_element("css selector", ".csv").click()
    # An earlier download of the same card may have left its note: wait for this one's.
    note = wait_for(lambda: "86400" in (text := node.find_element("css selector", ".csv-note").text)
                    and text, "the page's note on the 86400 s asked for")
    assert note.startswith("cut short: the history held "), note
    assert note.endswith(" s of the 86400 s asked for"), note
    status, _, body = dashboard.request("/api/stations/0/csv?seconds=0")
    assert (status, json.loads(body)["error"]) == (
        400, "seconds takes a number of seconds above 0, up to a day")


# Requests that must change nothing: no session, a wrong one, the session only in the query,
# the page's spent link in place of a session, a session in a cookie of another port's name,
# the session but no writer's key, a foreign Host (DNS rebinding), another page's Origin.
REFUSED = [
    ("no session", {}, "", False),
    ("wrong session", {"X-Brellix-Session": "0" * 32}, "", False),
    ("session in the query", {}, "?session={session}", False),
    ("spent link", {"X-Brellix-Token": "{token}"}, "", False),
    ("cookie of another port", {"Cookie": "brellix_session_1={session}"}, "", False),
    ("no writer key", {}, "", True),
    ("foreign host", {"Host": "rebound.example:{port}"}, "", True),
    ("other origin", {"Origin": "http://attacker.example"}, "", True),
]


@pytest.mark.parametrize("case,headers,query,with_session", REFUSED, ids=[c[0] for c in REFUSED])
def test_a_request_without_the_right_to_change_is_refused(bench, case, headers, query,
                                                          with_session):
    _, dashboard, browser = bench
    wait_for(lambda: plots_show(browser, 0, LOADS[0]), "controller 0 streaming")
    port = dashboard.base.rsplit(":", 1)[1]
    words = {"port": port, "token": dashboard.token, "session": dashboard.session}
    headers = {k: v.format(**words) for k, v in headers.items()}
    status, _, body = dashboard.request(
        "/api/stations/0/bias" + query.format(**words), method="POST",
        headers=headers, session=with_session)
    assert status == 403, body
    assert "error" in json.loads(body)
    # Nothing was done: no operation ran, and the controller still streams its load.
    assert dashboard.state()["stations"][0]["operation"] is None
    after = plotted(browser, 0)["time"]
    wait_for(lambda: plots_show(browser, 0, LOADS[0], after), "controller 0 still at its load")


def test_reading_needs_a_session_too(bench):
    _, dashboard, _ = bench
    for path in ("/api/state", "/api/events", "/api/stations/0/csv"):
        status, _, body = dashboard.request(path, session=False)
        assert status == 403 and "open the URL that brellix dashboard printed" in \
            json.loads(body)["error"], (path, body)
    # The page itself and its files carry no data and are served to anyone on this machine,
    # with a policy that lets them load nothing from elsewhere.
    status, headers, body = dashboard.request("/", session=False)
    assert status == 200 and b"brellix dashboard" in body
    assert "default-src 'none'" in headers["Content-Security-Policy"]
    assert dashboard.request("/uPlot.iife.min.js", session=False)[0] == 200
    assert dashboard.request("/nothing-here.js", session=False)[0] == 404


def test_the_bias_button_zeroes_one_controller(bench):
    _, dashboard, browser = bench
    for index in range(2):
        wait_for(lambda: plots_show(browser, index, LOADS[index]), f"controller {index} streaming")
    node = station_node(browser, 1)
    node.find_element("css selector", 'button[data-action="bias"]').click()
    wait_for(lambda: plots_show(browser, 1, (0,) * 6), "controller 1 biased to zero")
    op = wait_for(lambda: dashboard.state()["stations"][1]["operation"], "the bias noted")
    assert op["action"] == "bias" and op["state"] == "done"
    # The line under the buttons says when, so that an old one is not taken for news.
    line = node.find_element("css selector", ".operation").text
    assert re.fullmatch(r"\d\d:\d\d:\d\d bias: done", line), line
    # The other controller was left alone.
    after = plotted(browser, 0)["time"]
    wait_for(lambda: plots_show(browser, 0, LOADS[0], after), "controller 0 at its load")
    assert dashboard.state()["stations"][0]["operation"] is None
    node.find_element("css selector", 'button[data-action="unbias"]').click()
    wait_for(lambda: plots_show(browser, 1, LOADS[1]), "controller 1 unbiased")


def test_a_screenshot_of_both_controllers(bench):
    _, _, browser = bench
    for index in range(2):
        wait_for(lambda: (plotted(browser, index) or {}).get("points", 0) >= 200,
                 f"two seconds of controller {index}")
        node = station_node(browser, index)
        wait_for(lambda: not node.find_element("css selector", ".rate").text.startswith(("-", "0.0")),
                 f"the record rate of controller {index}")
    browser.driver.set_window_size(1400, 1500)
    OUTPUT.mkdir(parents=True, exist_ok=True)
    path = OUTPUT / "dashboard.png"
    assert browser.driver.save_screenshot(str(path))
    assert path.stat().st_size > 10000


def test_pause_stops_the_stream_and_resume_starts_it_again(bench):
    _, dashboard, browser = bench
    node = station_node(browser, 0)
    wait_for(lambda: node.get_attribute("data-state") == "streaming", "controller 0 streaming")
    node.find_element("css selector", 'button[data-action="pause"]').click()
    wait_for(lambda: node.get_attribute("data-state") == "paused", "controller 0 paused")
    assert dashboard.state()["stations"][0]["state"] == "paused"
    before = plotted(browser, 0)["time"]
    resume = node.find_element("css selector", 'button[data-action="resume"]')
    assert resume.is_displayed() and resume.is_enabled()
    resume.click()
    wait_for(lambda: plots_show(browser, 0, LOADS[0], before), "records after the pause")


def test_a_second_tab_only_views_until_the_first_one_closes(bench):
    _, dashboard, browser = bench
    driver = browser.driver
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(dashboard.url)
    wait_for(lambda: browser.js("return window.brellixDashboard.stations()") == 2, "second tab")
    assert browser.js("return window.brellixDashboard.role()") == "viewer"
    wait_for(lambda: plots_show(browser, 0, LOADS[0]), "the viewer's plot")
    bias = station_node(browser, 0).find_element("css selector", 'button[data-action="bias"]')
    assert not bias.is_enabled()
    assert not driver.find_element("id", "claim").is_displayed()
    # The viewer has the session (its browser's cookie) but not the writer's key: its request
    # is refused.
    status = browser.js("""
        return fetch('/api/stations/0/bias', {method: 'POST'}).then(r => r.status);""")
    assert status == 403
    # The writing tab closes; the viewer may then take control.
    second = driver.current_window_handle
    driver.switch_to.window(first)
    driver.close()
    driver.switch_to.window(second)
    claim = wait_for(lambda: driver.find_element("id", "claim").is_displayed() and
                     driver.find_element("id", "claim"), "the claim offered")
    claim.click()
    wait_for(lambda: browser.js("return window.brellixDashboard.role()") == "writer",
             "the second tab in control")
    wait_for(lambda: station_node(browser, 0).find_element(
        "css selector", 'button[data-action="bias"]').is_enabled(), "its buttons enabled")


def test_a_controller_that_fails_to_open_is_shown_beside_the_others(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, "--port", "/dev/no-such-controller",
                          env=_environment())
    try:
        state = wait_for(lambda: (lambda s: s["stations"][1]["state"] == "failed" and
                                  s["stations"][0]["state"] == "streaming" and s)(dashboard.state()),
                         "one streaming, one failed")
        assert "Open Failed on /dev/no-such-controller" in state["stations"][1]["message"]
        assert state["stations"][1]["info"] is None
    finally:
        assert dashboard.stop() == 0
    assert "dashboard: stopping" in dashboard.stderr


def test_the_firmware_shows_as_the_banner_wrote_it(simulator):
    # The library keeps the version as a number, 5.2; the banner, and info, say 5.20.
    sim = simulator("--firmware", "5.20")
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    try:
        info = wait_for(lambda: dashboard.state()["stations"][0]["info"], "the banner read")
        assert (info["firmware"], info["firmware_version"]) == ("5.20", 5.2)
    finally:
        dashboard.stop()
    info = run("--port", sim.port, "info")
    assert "5.20" in info.stdout, info


def test_the_records_kept_stay_within_the_history(simulator):
    # Binary records as fast as the simulated line carries them (near 900 a second) fill a
    # history of 1000 records in about a second; it then holds the newest 1000, no more.
    sim = simulator("--startup", "SF1000;CDB")
    dashboard = Dashboard(BRELLIX, "--history", "1000", "--port", sim.port, env=_environment())
    try:
        def csv_rows():
            status, _, body = dashboard.request("/api/stations/0/csv?seconds=3600")
            assert status == 200, body
            return [line.split(",") for line in body.decode().splitlines()[1:]
                    if not line.startswith(("#", "time,"))]

        rows = wait_for(lambda: (lambda r: len(r) == 1000 and r)(csv_rows()), "a full history")
        first_time = float(rows[0][0])
        later = wait_for(lambda: (lambda r: float(r[0][0]) > first_time + 0.5 and r)(csv_rows()),
                         "the oldest records overwritten")
        assert len(later) == 1000
        assert [float(v) for v in later[-1][2:]] == pytest.approx(LOADS[0])
        assert dashboard.state()["stations"][0]["capacity"] == 1000
    finally:
        dashboard.stop()


def test_a_restart_from_the_page_asks_its_questions_there(simulator):
    # Opened without a restart, the corrupted memory is first seen by the restart the page asks
    # for; its message box, its question and its file dialog are answered in the page.
    sim = simulator("--nvram-corrupt")
    dashboard = Dashboard(BRELLIX, "--no-reset", "--port", sim.port, env=_environment())
    browser = Browser()
    try:
        browser.driver.get(dashboard.url)
        node = wait_for(lambda: station_node(browser, 0), "the controller")
        wait_for(lambda: node.get_attribute("data-state") == "streaming", "streaming in counts")
        assert "--no-reset" in node.find_element("css selector", ".note").text
        wait_for(lambda: plots_show(browser, 0, (60, -90, 400, 125, -50, 20)), "counts plotted")
        node.find_element("css selector", 'button[data-action="restart"]').click()
        for title, answer in (("NVRAM Corrupted", "ok"), ("Choose Download Method", "no"),
                              ("Download Calibration", "none")):
            button = wait_for(
                lambda: browser.driver.find_element("id", "question-title").text == title and
                browser.driver.find_element("css selector", f'#question-buttons [data-answer="{answer}"]'),
                f"the question {title}")
            button.click()
        wait_for(lambda: not browser.driver.find_element("id", "question").is_displayed(),
                 "no more questions")
        op = wait_for(lambda: (lambda o: o and o["state"] != "running" and o)(
            dashboard.state()["stations"][0]["operation"]), "the restart done")
        assert (op["action"], op["state"]) == ("restart", "done")
        # The memory was reinitialised without a calibration: the page says why it shows counts.
        wait_for(lambda: node.find_element("css selector", ".note").text.startswith(
            "Shown in counts"), "the note on the units")
    finally:
        browser.quit()
        dashboard.stop()
    for line in ("NVRAM Corrupted: The controller's memory was corrupted.",
                 "Choose Download Method: This controller supports a 16-bit matrix.",
                 "Download Calibration: Dat Files (*.dat) | *.dat -> no file (chosen in the page)"):
        assert line in dashboard.stderr, dashboard.stderr


def test_answers_must_fit_their_question_and_a_file_goes_to_the_dialog(simulator, tmp_path):
    # The refused first byte ends the repair's download at once instead of after a minute of
    # the protocol's pauses; the test is about the answers, not the download.
    sim = simulator("--nvram-corrupt", "--download-nak-byte", "1")
    env = _environment()
    env["TMPDIR"] = str(tmp_path)
    dashboard = Dashboard(BRELLIX, "--no-reset", "--port", sim.port, env=env)
    try:
        wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming")
        writer = dashboard.writer()
        assert dashboard.request("/api/stations/0/restart", method="POST", headers=writer)[0] == 202

        def question(title):
            return wait_for(lambda: [q for q in dashboard.state()["questions"] if q["title"] == title],
                            title)[0]

        def answer(q, word, **kw):
            return dashboard.request(f"/api/questions/{q['id']}/{word}", method="POST", **kw)[0]

        box = question("NVRAM Corrupted")
        assert answer(box, "yes", headers=writer) == 400, "an OK box takes no Yes"
        assert answer(box, "ok") == 403, "the session alone is not the writer"
        assert dashboard.request(f"/api/questions/{box['id']}/file", method="POST", headers=writer,
                                 data=b"x")[0] == 409, "no file is asked for"
        assert answer(box, "ok", headers=writer) == 200
        assert answer(box, "ok", headers=writer) == 409, "answered once"
        assert answer(question("Choose Download Method"), "no", headers=writer) == 200
        dialog = question("Download Calibration")
        assert dialog["kind"] == "file" and dialog["must_exist"]
        content = (pathlib.Path(__file__).parent / "data" / "FT12345.dat").read_bytes()
        status, _, body = dashboard.request(
            f"/api/questions/{dialog['id']}/file", method="POST", data=content,
            headers={**writer, "X-File-Name": "../FT12345.dat"})
        assert status == 200, body

        # The failed download ends in the verification's boxes; each waits for the page.
        def over():
            state = dashboard.state()
            for q in state["questions"]:
                if q["kind"] != "file":
                    answer(q, "ok", headers=writer)
            return state["stations"][0]["operation"]["state"] != "running"
        wait_for(over, "the restart over", seconds=30)
    finally:
        dashboard.stop()
    # The library was handed the uploaded file, whatever it then made of it, and the file went
    # with the dashboard.
    assert "Download Calibration: Dat Files (*.dat) | *.dat -> the file FT12345.dat sent from the " \
        "page" in dashboard.stderr, dashboard.stderr
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("args,message", [
    (["dashboard"], "no port given"),
    (["dashboard", "--port", "sim:", "--port", "sim:"], "--port sim: is given twice"),
    (["dashboard", "--port", "sim:", "--listen", "127.0.0.1:99999"], "not a port number"),
    (["dashboard", "--port", "sim:", "--listen", "::1:80"], "--listen takes HOST:PORT"),
    (["--trace", "-", "dashboard", "--port", "sim:", "--port", "sim:firmware=5.20"],
     "--trace takes the line of one controller"),
    (["--virtual-clock", "dashboard", "--port", "sim:"],
     "--virtual-clock makes the simulator's stream run as fast as the processor can read it"),
], ids=["no port", "twice", "bad port number", "bare IPv6", "trace of two", "virtual clock"])
def test_a_wrong_command_line_is_a_usage_error(args, message):
    r = run(*args)
    assert r.returncode == 2, r
    assert message in r.stderr, r
