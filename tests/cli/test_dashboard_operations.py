# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Long operations started from the page of brellix dashboard: a calibration download with its
verification and a microcode update, each with a file sent from the browser, their progress
and questions in the page and their outcome there; and what the server refuses.

brellix-sim runs on the real clock: a whole download costs a minute of the protocol's pauses,
so the download here is one the simulator refuses at its 20th byte (it ends in seconds and its
verification fails, which the page must show), and the microcode file fills one block, which
makes the update write two (the block at 5000 hex is always written before the start block)."""

import json
import pathlib
import re

import pytest
from selenium.common.exceptions import ElementClickInterceptedException

from conftest import BRELLIX, DATA, _environment, microcode, srecord
from dashboard_support import (Dashboard, all_streaming, dashboard_on, load_option, plots_show,
                               plotted, station_node, wait_for)

LOADS = [
    (1.5, -2.25, 10.0, 0.125, -0.05, 0.02),
    (12.0, -7.5, 30.0, -0.4, 0.25, 0.6),
]
CALIBRATION = DATA / "FT12345.dat"
# Screenshots go beside the binaries in the build tree.
OUTPUT = pathlib.Path(BRELLIX).resolve().parent.parent / "test-output"


def one_block(path):
    """A microcode file of 64 bytes at 4000 hex."""
    lines = [srecord(1, 0x4000 + 16 * i, bytes(range(16 * i, 16 * i + 16))) for i in range(4)]
    return microcode(path, lines + [srecord(9, 0x4000, b"")])


def uploads_left(tmp_path):
    return [p for p in tmp_path.glob("brellix-dashboard-*/*")]


class PageWatch:
    """The page's dialog, answered as a person would, and what the page showed of the
    controllers' long operations (the steps it kept, so that none is missed between looks)."""

    def __init__(self, browser):
        self.browser = browser
        self.questions = []

    def look(self, answers):
        """Answers the question the page shows, if one: `answers` by title, else OK."""
        driver = self.browser.driver
        dialog = driver.find_element("id", "question")
        if not dialog.is_displayed():
            return
        shown = dialog.get_attribute("data-question")
        if self.questions and self.questions[-1][2] == shown:
            return  # answered already; the page has not caught up yet
        title = driver.find_element("id", "question-title").text
        port = driver.find_element("id", "question-port").text
        answer = answers.get(title, "ok")
        buttons = driver.find_elements("css selector", f'#question-buttons [data-answer="{answer}"]')
        if buttons:
            self.questions.append((port, title, shown))
            buttons[0].click()

    def click(self, button, answers):
        """Clicks `button` once no question covers the page, answering those that do."""
        def clicked():
            self.look(answers)
            try:
                button.click()
            except ElementClickInterceptedException:
                return False
            return True
        wait_for(clicked, "the page free of questions to click " + button.text, seconds=60)

    def progress(self, index):
        """The steps the page showed of controller `index`'s transfers: caption, label and the
        bar's last value at that step."""
        return [(p["caption"], p["label"], p["value"]) for p in
                self.browser.js("return window.brellixDashboard.progress(arguments[0])", index)]

    def captions(self, index):
        return [caption for caption, _, _ in self.progress(index)]

    def labels(self, index):
        return [label for _, label, _ in self.progress(index)]


def matrix_entries(labels):
    """The (row, column) of each "Downloading Matrix(r,c)" label, each once, in order."""
    entries = []
    for label in labels:
        m = re.fullmatch(r"Downloading Matrix\((\d),(\d)\)", label)
        if m and (not entries or entries[-1] != (int(m[1]), int(m[2]))):
            entries.append((int(m[1]), int(m[2])))
    return entries


def outcome(browser, index):
    line = station_node(browser, index).find_element("css selector", ".outcome")
    return line.get_attribute("data-state"), line.text


def test_a_download_and_a_flash_from_the_page(tmp_path):
    env = _environment()
    env["TMPDIR"] = str(tmp_path)
    simulators = [("--load", load_option(LOADS[0])),
                  ("--load", load_option(LOADS[1]), "--download-nak-byte", "20")]
    with dashboard_on(simulators, "--log-dir", str(tmp_path), env=env, height=1400) as (
            sims, dashboard, browser):
        for index in range(2):
            wait_for(lambda: plots_show(browser, index, LOADS[index]), f"controller {index} plotted")
        watch = PageWatch(browser)

        # The download on controller 1, with the file chosen in its own input.
        downloading = station_node(browser, 1)
        downloading.find_element("css selector", ".cal-file").send_keys(str(CALIBRATION))
        downloading.find_element("css selector", 'button[data-transfer="download"]').click()
        wait_for(lambda: outcome(browser, 1)[0] == "running", "the download running")
        # Controller 0 streams on meanwhile: new records at its load while the matrix goes over.
        mark = plotted(browser, 0)["time"]
        wait_for(lambda: watch.look({}) or max(matrix_entries(watch.labels(1)), default=(-1, -1)) >=
                 (0, 3), "the download at its fourth matrix entry")
        assert plots_show(browser, 0, LOADS[0], after=mark + 0.5), plotted(browser, 0)
        # The card shows the step and the bar while the download runs.
        assert downloading.find_element("css selector", ".progress").is_displayed()
        assert downloading.find_element("css selector", ".progress-caption").text in (
            "Download Progress", "Verification Progress")
        rate = station_node(browser, 0).find_element("css selector", ".rate").text
        assert 60 <= float(rate.split()[0]) <= 140, rate

        # While the download goes on, the microcode update on controller 0.
        flashing = station_node(browser, 0)
        flashing.find_element("css selector", ".mot-file").send_keys(one_block(tmp_path / "one.mot"))
        # A question of the download covers the page while it waits; it is answered first.
        watch.click(flashing.find_element("css selector", 'button[data-transfer="flash"]'),
                    {"Microcode Update": "yes"})

        def both_ended():
            watch.look({"Microcode Update": "yes"})
            states = [outcome(browser, i)[0] for i in range(2)]
            return all(state in ("done", "failed") for state in states) and states
        assert wait_for(both_ended, "both operations ended", seconds=60) == ["done", "failed"]

        # The download: its progress live in the page, its box answered there, and its outcome
        # shown as the failure it was (a transfer that failed stores nothing and is not verified).
        assert "Download Progress" in watch.captions(1)
        assert "Verification Progress" not in watch.captions(1)
        labels = watch.labels(1)
        # Entry by entry as the matrix went over, up to the refused one in its second row.
        entries = matrix_entries(labels)
        assert len(entries) >= 5 and entries[-1][0] == 1, labels
        assert entries == sorted(set(entries)), labels
        values = [value for caption, _, value in watch.progress(1) if caption == "Download Progress"]
        assert values == sorted(values) and values[-1] > values[0], "the bar moved forward"
        ports = [s.port for s in sims]
        assert [(port, title) for port, title, _ in watch.questions if port == ports[1]] == [
            (ports[1], "Calibration Download")], watch.questions
        state, text = outcome(browser, 1)
        assert text.startswith("Calibration download of FT12345.dat: failed - the transfer of "
                               "FT12345.dat failed: byte 0x33 of matrix entry (1,1) was refused "
                               "with NAK"), text
        assert "the verification then failed" not in text, text

        # The update: the warning answered Yes in the page, each block's address shown, the
        # blocks read back equal, the controller restarted to run the new microcode.
        assert [(port, title) for port, title, _ in watch.questions if port == ports[0]] == [
            (ports[0], "Microcode Update")]
        assert "Uploading Microcode" in watch.captions(0)
        labels = watch.labels(0)
        assert "Downloading data to address 0x5000" in labels, labels
        assert "Downloading data to address 0x4000" in labels, labels
        state, text = outcome(browser, 0)
        assert text == ("Microcode update of one.mot: done - microcode written: 2 blocks, each read "
                        f"back equal. Upload log: {tmp_path}/uploadLog.txt. The controller was "
                        "restarted to run it"), text
        result = dashboard.state()["stations"][0]["operation"]["result"]
        assert (result["blocks_written"], result["succeeded"]) == (["0500", "0400"], True)
        assert (tmp_path / "uploadLog.txt").exists()

        # Both stream again, and the files sent from the page are gone.
        for index in range(2):
            node = station_node(browser, index)
            wait_for(lambda: node.get_attribute("data-state") == "streaming", f"{index} streaming")
        after = plotted(browser, 0)["time"]
        wait_for(lambda: plots_show(browser, 0, LOADS[0], after), "controller 0 at its load again")
        assert uploads_left(tmp_path) == []
        OUTPUT.mkdir(parents=True, exist_ok=True)
        assert browser.driver.save_screenshot(str(OUTPUT / "dashboard-operations.png"))
    assert f"dashboard: {ports[0]}: Microcode Update: Warning: Microcode downloading" in dashboard.stderr
    assert "-> Yes (answered in the page)" in dashboard.stderr


@pytest.fixture
def waiting_update(simulator, tmp_path):
    """A dashboard of two controllers whose second one waits, in a microcode update, for the
    answer to its warning: an operation that runs until the test answers it."""
    sims = [simulator(), simulator()]
    env = _environment()
    env["TMPDIR"] = str(tmp_path)
    dashboard = Dashboard(BRELLIX, "--port", sims[0].port, "--port", sims[1].port,
                          "--log-dir", str(tmp_path), env=env)
    try:
        wait_for(lambda: all_streaming(dashboard), "both streaming")
        writer = dashboard.writer()
        mot = pathlib.Path(one_block(tmp_path / "one.mot")).read_bytes()
        status, _, body = dashboard.request("/api/stations/1/flash", method="POST", data=mot,
                                            headers={**writer, "X-File-Name": "one.mot"})
        assert status == 202, body
        question = wait_for(lambda: [q for q in dashboard.state()["questions"]
                                     if q["title"] == "Microcode Update"], "the warning")[0]
        yield dashboard, writer, question, sims
    finally:
        dashboard.stop()


CALIBRATION_BYTES = CALIBRATION.read_bytes()

# Requests that must start nothing while controller 1's update waits for its answer.
REFUSED = [
    ("a second update", "/api/stations/0/flash", CALIBRATION_BYTES, True, 409,
     "a microcode update runs on {port1}: one at a time, since every update writes the one "
     "upload log"),
    ("another operation on the busy one", "/api/stations/1/verify", CALIBRATION_BYTES, True, 409,
     "a microcode update runs on {port1}: wait for it to end"),
    ("a bias on the busy one", "/api/stations/1/bias", b"", True, 409,
     "a microcode update runs on {port1}: wait for it to end"),
    ("a viewer", "/api/stations/0/verify", CALIBRATION_BYTES, False, 403,
     "this tab only views: another tab controls the dashboard"),
    ("no file", "/api/stations/0/verify", b"", True, 400,
     "no file was sent: the request's body is the file"),
    ("an unknown encoding", "/api/stations/0/download?encoding=8", CALIBRATION_BYTES, True, 400,
     "encoding takes auto, 12 or 16"),
    ("a frame too high", "/api/stations/0/download?frame=256", CALIBRATION_BYTES, True, 400,
     "frame takes a tool frame from 0 to 255, or -1 for the file's own"),
    ("a frame that is no number", "/api/stations/0/download?frame=1e2", CALIBRATION_BYTES, True,
     400, "frame takes a tool frame from 0 to 255, or -1 for the file's own"),
    ("a calibration file too large", "/api/stations/0/download", b"0" * (1024 * 1024 + 1), True,
     413, "a calibration file is at most 1024 KiB"),
    ("no such controller", "/api/stations/2/verify", CALIBRATION_BYTES, True, 404,
     "no such controller or operation"),
]


def test_what_the_server_refuses_while_an_operation_runs(waiting_update, tmp_path):
    dashboard, writer, question, sims = waiting_update
    for case, path, data, as_writer, status, error in REFUSED:
        got, _, body = dashboard.request(path, method="POST", data=data,
                                         headers=writer if as_writer else {})
        assert body.startswith(b"{"), (case, got, body)
        assert (got, json.loads(body)["error"]) == (status, error.format(port1=sims[1].port)), case
    # None of them started anything on controller 0, which streams on; nothing they sent stayed.
    station = dashboard.state()["stations"][0]
    assert (station["operation"], station["state"]) == (None, "streaming")
    assert [p.name for p in uploads_left(tmp_path)] == ["1-microcode.mot"]

    # No to the warning: nothing is sent, the controller is not restarted, its stream goes on.
    status, _, _ = dashboard.request(f"/api/questions/{question['id']}/no", method="POST",
                                     headers=writer)
    assert status == 200
    op = wait_for(lambda: (lambda o: o["state"] != "running" and o)(
        dashboard.state()["stations"][1]["operation"]), "the update declined")
    assert (op["action"], op["file"], op["state"]) == ("flash", "one.mot", "failed")
    assert op["message"] == "microcode update declined; nothing was sent"
    assert op["result"]["confirmed"] is False
    wait_for(lambda: dashboard.state()["stations"][1]["state"] == "streaming", "streaming again")
    assert uploads_left(tmp_path) == []
    assert not (tmp_path / "uploadLog.txt").exists()


def test_stopping_the_dashboard_during_an_operation_lets_it_end_first(waiting_update, tmp_path):
    dashboard, _, _, sims = waiting_update
    # The warning waits for the page: Ctrl-C ends the wait, the policy answers No, and the
    # dashboard ends once the update has, without sending anything.
    assert dashboard.stop() == 0, dashboard.stderr
    assert (f"dashboard: a microcode update runs on {sims[1].port}: waiting for it to end"
            in dashboard.stderr), dashboard.stderr
    assert "Are you sure you want to continue? -> No (no answer from the page)" in dashboard.stderr
    assert not (tmp_path / "uploadLog.txt").exists()
    assert list(tmp_path.glob("brellix-dashboard-*")) == []
