# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The recorder of brellix dashboard: the whole run of a controller to a file on the host, with
the header of `stream --csv`, event lines where the page changed something, and every record
the dashboard read, counted against what the simulated controller sent."""

import json
import math
import pathlib

import pytest
from selenium.webdriver.common.keys import Keys

from conftest import BRELLIX, LINE_LATENCY, _environment, recording
from dashboard_support import (Dashboard, all_streaming, dashboard_on, load_option, plots_show,
                               plotted, station_node, wait_for)

LOAD = (1.5, -2.25, 10.0, 0.125, -0.05, 0.02)


def recorded_files(folder):
    return sorted(p for p in folder.iterdir() if p.suffix in (".csv", ".jsonl"))


def csv_run(text):
    """A recording's lines in order: ("event", text), ("row", values), or ("end", text)."""
    items = []
    for line in text.splitlines():
        if line.startswith("# event: "):
            items.append(("event", line[len("# event: "):].split(" ", 1)[1]))
        elif line.startswith(("# stopped: ", "# continued: ")):
            items.append(("end", line.split(": ", 1)[1]))
        elif line and not line.startswith(("#", "time,")):
            items.append(("row", [float(v) for v in line.split(",")]))
    return items


def records_read(dashboard):
    """The records the dashboard has read from controller 0 so far."""
    return dashboard.state()["stations"][0]["records_read"]


def click(browser, selector):
    station_node(browser, 0).find_element("css selector", selector).click()


def type_setting(node, name, value):
    """Types a value into a setting's field as a person would: into the field they clicked,
    over what it showed, ended with Enter."""
    field = node.find_element("css selector", f'[data-setting="{name}"]')
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(value, Keys.ENTER)


def operation_done(browser, action):
    line = station_node(browser, 0).find_element("css selector", ".operation")
    return f" {action}: done" in line.text and line.get_attribute("data-state") == "done"


def test_a_recording_holds_the_header_the_events_and_every_record(tmp_path):
    folder = tmp_path / "runs"
    folder.mkdir()
    with dashboard_on([("--load", load_option(LOAD))], "--record-dir", str(folder)) as (
            sims, dashboard, browser):
        sim = sims[0]
        node = wait_for(lambda: station_node(browser, 0), "the controller's card")
        wait_for(lambda: plots_show(browser, 0, LOAD), "the load plotted")
        # Paused, nothing streams: the counts of both sides stand still while the recording
        # starts, so what it holds can be counted against them.
        click(browser, 'button[data-action="pause"]')
        wait_for(lambda: node.get_attribute("data-state") == "paused", "paused")
        sent_before = sim.state()["records_streamed"]
        read_before = records_read(dashboard)

        node.find_element("css selector", ".record-start").click()
        info = wait_for(lambda: (lambda t: t.startswith("Recording to brellix-0-") and t)(
            node.find_element("css selector", ".record-info").text), "the recording shown")
        assert "0 records" in info, info
        click(browser, 'button[data-action="bias"]')
        wait_for(lambda: operation_done(browser, "bias"), "the bias done")
        click(browser, 'button[data-action="resume"]')
        wait_for(lambda: plots_show(browser, 0, (0,) * 6), "biased records")
        mark = plotted(browser, 0)["time"]
        wait_for(lambda: plotted(browser, 0)["time"] > mark + 1.0, "a second of biased records")
        click(browser, 'button[data-action="unbias"]')
        wait_for(lambda: plots_show(browser, 0, LOAD), "unbiased records")
        node.find_element("css selector", "details.settings summary").click()
        type_setting(node, "sample-frequency", "200")
        wait_for(lambda: sim.state()["sample_frequency"] == 200, "the controller at 200 Hz")
        mark = plotted(browser, 0)["time"]
        wait_for(lambda: plotted(browser, 0)["time"] > mark + 1.0, "a second at 200 Hz")
        click(browser, 'button[data-action="pause"]')
        wait_for(lambda: node.get_attribute("data-state") == "paused", "paused again")
        sent_after = sim.state()["records_streamed"]
        read_after = records_read(dashboard)

        # A reload of the page finds the recording running, with its file.
        browser.driver.refresh()
        node = wait_for(lambda: station_node(browser, 0), "the card after the reload")
        name = info.split()[2]
        wait_for(lambda: (lambda t: t.startswith("Recording to " + name) and
                          f" {read_after - read_before} records)" in t and t)(
            node.find_element("css selector", ".record-info").text), "the recording after the reload")
        wait_for(lambda: not node.find_element(
            "css selector", 'button[data-action="stop-recording"]').get_attribute("disabled"),
            "the stop offered")
        click(browser, 'button[data-action="stop-recording"]')
        shown = wait_for(lambda: (lambda t: t.startswith("Last recording: ") and t)(
            node.find_element("css selector", ".record-info").text), "the recording stopped")

    files = recorded_files(folder)
    assert len(files) == 1, files
    text = files[0].read_text()
    described, columns, _ = recording(text)
    # The header of stream --csv, its start line dating the time column's 0.
    assert described["port"] == sims[0].port
    assert (described["serial-number"], described["units"], described["sample-frequency"]) == (
        "FT12345", "cal: forces in N, torques in N-m", "100")
    assert described["time"].startswith("seconds since the start")
    assert "start" in described
    assert columns == ["time", "status", "fx_N", "fy_N", "fz_N", "tx_N-m", "ty_N-m", "tz_N-m"]

    items = csv_run(text)
    events = [text for kind, text in items if kind == "event"]
    assert events == ["bias: done", "resume: done", "unbias: done",
                      "set sample-frequency 200: done", "pause: done"], events
    rows = [values for kind, values in items if kind == "row"]
    # Every record the dashboard read while recording, in order of arrival.
    assert len(rows) == read_after - read_before
    assert [r[0] for r in rows] == sorted(r[0] for r in rows) and rows[0][0] >= 0
    # The controller sent those and, at most, the one or two a stop reads past on the line; behind
    # a USB adapter also what it made at 200 Hz while the adapter held the host's view back, at
    # each of the two stops.
    held = 2 * math.ceil(LINE_LATENCY * 200)
    assert 0 <= (sent_after - sent_before) - len(rows) <= 2 + held, (
        sent_after, sent_before, len(rows))
    # Each record stands between the events that bracket it: zero while biased, the load after.
    segments = {}
    current = None
    for kind, value in items:
        if kind == "event":
            current = value
        elif kind == "row":
            segments.setdefault(current, []).append(value[2:])
    assert set(segments) == {"resume: done", "unbias: done", "set sample-frequency 200: done"}
    assert all(r == pytest.approx((0,) * 6) for r in segments["resume: done"])
    assert all(r == pytest.approx(LOAD) for r in segments["unbias: done"] +
               segments["set sample-frequency 200: done"])
    # At 200 Hz the records come twice as close.
    fast = [r[0] for kind, r in items if kind == "row"][-50:]
    assert (fast[-1] - fast[0]) / 49 == pytest.approx(0.005, rel=0.2)
    assert items[-1] == ("end", f"stopped from the page; {len(rows)} records")
    assert shown == (f"Last recording: {files[0].name} ({size_text(files[0].stat().st_size)}, "
                     f"{len(rows)} records)"), shown


def size_text(n):
    if n >= 1048576:
        return "%.1f MiB" % (n / 1048576)
    if n >= 1024:
        return "%.1f KiB" % (n / 1024)
    return "%d bytes" % n


LOADS = [LOAD, (12.0, -7.5, 30.0, -0.4, 0.25, 0.6)]


def test_recording_every_controller_ends_cleanly_when_the_dashboard_stops(simulator, tmp_path):
    sims = [simulator("--load", load_option(load)) for load in LOADS]
    dashboard = Dashboard(BRELLIX, "--record-dir", str(tmp_path),
                          *[a for sim in sims for a in ("--port", sim.port)], env=_environment())
    try:
        wait_for(lambda: all_streaming(dashboard), "both streaming")
        writer = dashboard.writer()
        status, _, body = dashboard.request("/api/record?format=jsonl", method="POST",
                                            headers=writer)
        assert status == 202, body
        assert [item["station"] for item in json.loads(body)["stations"]] == [0, 1]
        recordings = wait_for(lambda: (lambda r: all(x and x["records"] > 50 for x in r) and r)(
            [s["recording"] for s in dashboard.state()["stations"]]), "both recording")
        # One recording at a time per controller, in a form the recorder knows.
        for path, status, error in (
                ("/api/stations/0/record", 409, "a recording runs already: stop it first"),
                ("/api/stations/0/record?format=xml", 400, "format takes csv or jsonl, not xml")):
            got, _, body = dashboard.request(path, method="POST", headers=writer)
            assert (got, json.loads(body)["error"]) == (status, error)
    finally:
        # Ctrl-C: each recording takes what was read and ends its file.
        assert dashboard.stop() == 0, dashboard.stderr
    files = recorded_files(tmp_path)
    assert [f.name for f in files] == [pathlib.Path(r["file"]).name for r in recordings]
    for index, path in enumerate(files):
        lines = [json.loads(line) for line in path.read_text().splitlines()]
        head = lines[0]["recording"]
        assert head["port"] == sims[index].port
        assert head["record_units"] == {"units": "cal", "force_units": "N", "torque_units": "N-m",
                                        "counts_per_force": 40.0, "counts_per_torque": 1000.0}
        records = [line for line in lines[1:-1] if "status" in line]
        assert records and all([r[k] for k in ("fx", "fy", "fz", "tx", "ty", "tz")] ==
                               pytest.approx(LOADS[index]) for r in records)
        assert lines[-1] == {"stopped": "the dashboard stopped", "records": len(records)}
    # Both started with one request: their times count from the same instant.
    firsts = [json.loads(f.read_text().splitlines()[1])["time"] for f in files]
    assert all(0 <= t < 1.0 for t in firsts), firsts
    assert [json.loads(f.read_text().splitlines()[0])["recording"]["start"] for f in files] == \
        [json.loads(files[0].read_text().splitlines()[0])["recording"]["start"]] * 2


def test_records_of_other_units_go_on_in_a_file_of_their_own(sim, tmp_path):
    dashboard = Dashboard(BRELLIX, "--record-dir", str(tmp_path), "--port", sim.port,
                          env=_environment())
    try:
        wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming")
        writer = dashboard.writer()
        assert dashboard.request("/api/stations/0/record", method="POST", headers=writer)[0] == 202
        wait_for(lambda: (dashboard.state()["stations"][0]["recording"] or {}).get("records", 0)
                 > 20, "records in calibrated units")
        # The page asks for counts: the file of newtons ends, one of counts goes on.
        status, _, body = dashboard.request("/api/stations/0/set?name=units&value=counts",
                                            method="POST", headers=writer)
        assert status == 202, body
        recording = wait_for(lambda: (lambda r: len(r["files"]) == 2 and r["records"] > 40 and r)(
            dashboard.state()["stations"][0]["recording"]), "the second file")
        assert dashboard.request("/api/stations/0/stop-recording", method="POST",
                                 headers=writer)[0] == 202
        wait_for(lambda: dashboard.state()["stations"][0]["recording"]["state"] == "stopped",
                 "stopped")
    finally:
        dashboard.stop()
    first, second = (pathlib.Path(f) for f in recording["files"])
    described, columns, _ = recording_of(first)
    assert described["units"] == "cal: forces in N, torques in N-m"
    items = csv_run(first.read_text())
    assert items[-1] == ("end", "the records are in counts from here on; the recording goes "
                                f"on in {second}")
    newtons = [values for kind, values in items if kind == "row"]
    assert newtons and all(r[2:] == pytest.approx(LOAD) for r in newtons)
    described, columns, _ = recording_of(second)
    assert described["units"] == "counts"
    assert columns == ["time", "status", "fx", "fy", "fz", "tx", "ty", "tz"]
    # The second file's times go on from the first's: one clock for the whole recording.
    assert described["start"] == recording_of(first)[0]["start"]
    items = csv_run(second.read_text())
    counts = [values for kind, values in items if kind == "row"]
    assert counts[0][0] > newtons[-1][0]
    assert all(r[2:] == [60, -90, 400, 125, -50, 20] for r in counts)
    assert ("event", "set units counts: done") in items
    assert items[-1] == ("end", "stopped from the page; %d records" % (len(newtons) + len(counts)))


def recording_of(path):
    return recording(path.read_text())
