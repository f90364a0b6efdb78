# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""stream and watch against the simulated controller."""

import json
import re
import signal
import subprocess
import threading
import time

import pytest

from conftest import BRELLIX, recording, run, _environment

SUMMARY = re.compile(
    r"stream: (\d+) records? in ([\d.]+) s(?:, ([\d.]+) records/s)?; "
    r"(none dropped or resynchronised|(\d+) resynchronisations?, (\d+) bytes? skipped "
    r"\(about (\d+) records? dropped\))"
)


def summary(stderr):
    match = SUMMARY.search(stderr)
    assert match, stderr
    return match


def test_stream_count_prints_each_record_with_its_time(sim):
    r = run("--port", sim.port, "stream", "--count", "5")
    assert r.returncode == 0, r
    heading, *rows = r.stdout.splitlines()
    assert heading.split() == ["time", "status", "FX", "FY", "FZ", "TX", "TY", "TZ"]
    assert len(rows) == 5
    times = [float(row.split()[0]) for row in rows]
    assert times == sorted(times) and times[0] >= 0
    assert [row.split()[1:] for row in rows] == [["0", "60", "-90", "400", "125", "-50", "20"]] * 5
    m = summary(r.stderr)
    assert m.group(1) == "5"
    assert m.group(4) == "none dropped or resynchronised"


def test_stream_json_lines(sim):
    r = run("--port", sim.port, "--json", "stream", "--count", "3", "--units", "cal")
    assert r.returncode == 0, r
    records = [json.loads(line) for line in r.stdout.splitlines()]
    assert len(records) == 3
    for record in records:
        assert list(record) == ["time", "status", "fx", "fy", "fz", "tx", "ty", "tz"]
        assert record["fz"] == pytest.approx(10.0)


def test_stream_to_csv_leaves_standard_output_empty(sim, tmp_path):
    csv = tmp_path / "records.csv"
    r = run("--port", sim.port, "stream", "--count", "4", "--csv", str(csv))
    assert r.returncode == 0, r
    assert r.stdout == ""
    _, columns, rows = recording(csv.read_text())
    assert columns == ["time", "status", "fx", "fy", "fz", "tx", "ty", "tz"]
    assert [row[1:] for row in rows] == [["0", "60", "-90", "400", "125", "-50", "20"]] * 4


def test_stream_rate_follows_the_sample_frequency(sim):
    # Well below what the line itself can carry of 47-character lines.
    assert run("--port", sim.port, "set", "sample-frequency", "200").returncode == 0
    r = run("--port", sim.port, "--no-reset", "stream", "--count", "100", "--csv", "-")
    assert r.returncode == 0, r
    header, _, rows = recording(r.stdout)
    assert len(rows) == 100
    assert header["sample-frequency"] == "200"
    assert float(summary(r.stderr).group(3)) == pytest.approx(200, rel=0.2)


def test_stream_duration(sim):
    r = run("--port", sim.port, "--json", "stream", "--duration", "0.5")
    assert r.returncode == 0, r
    count = len(r.stdout.splitlines())
    # 100 records a second at the power-on sample frequency.
    assert 35 <= count <= 60, r
    assert int(summary(r.stderr).group(1)) == count


def test_stream_reports_a_resynchronisation(simulator):
    # Binary records with a checksum, from the start-up buffer; the third one arrives damaged.
    sim = simulator("--startup", "CDB;CDE", "--bad-checksum", "3")
    r = run("--port", sim.port, "--json", "stream", "--count", "10")
    assert r.returncode == 0, r
    assert len(r.stdout.splitlines()) == 10
    m = summary(r.stderr)
    assert m.group(5) == "1", r.stderr
    assert int(m.group(6)) > 0


def test_stream_stops_at_interrupt_and_leaves_the_controller_idle(sim):
    # Unbuffered: the records come in blocks, and communicate() below reads the pipe itself,
    # past whatever a buffered reader would hold of a block.
    process = subprocess.Popen(
        [BRELLIX, "--port", sim.port, "--json", "stream"], bufsize=0,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, env=_environment())
    lines = [process.stdout.readline() for _ in range(3)]
    assert all(json.loads(line)["fz"] == 400 for line in lines)
    process.send_signal(signal.SIGINT)
    out, err = process.communicate(timeout=10)
    assert process.returncode == 0, err
    assert "stopped by interrupt" in err.decode()
    # JSON lines: every record read is on its own line, whole, up to the last one.
    lines += out.splitlines(keepends=True)
    assert all(line.endswith(b"\n") and json.loads(line)["fz"] == 400 for line in lines)
    assert len(lines) == int(summary(err.decode()).group(1))
    # The stream was stopped: the next command talks to an idle controller.
    r = run("--port", sim.port, "--no-reset", "send", "SF")
    assert r.returncode == 0 and "<ACK>100" in r.stdout, r


@pytest.mark.parametrize("form", [["--json"], [], ["--csv", "-"]], ids=["json", "text", "csv"])
def test_stream_into_a_closed_pipe_ends_quietly(sim, form):
    process = subprocess.Popen(
        [BRELLIX, "--port", sim.port, "stream", *form],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, env=_environment())
    process.stdout.readline()
    process.stdout.close()  # as `head -1` does
    err = process.stderr.read()
    assert process.wait(timeout=10) == 0, err
    assert summary(err.decode())
    assert run("--port", sim.port, "--no-reset", "send", "SF").returncode == 0


def test_stream_count_and_duration_exclude_each_other(sim):
    r = run("--port", sim.port, "stream", "--count", "3", "--duration", "1")
    assert r.returncode == 2, r
    assert "excludes" in r.stderr


def test_stream_csv_that_cannot_be_written(sim, tmp_path):
    r = run("--port", sim.port, "stream", "--count", "1", "--csv", str(tmp_path / "no" / "such.csv"))
    assert r.returncode == 1, r
    assert r.stderr.startswith("brellix: error 75: Cannot write ")


def test_watch_wants_a_terminal(sim):
    r = run("--port", sim.port, "watch")
    assert r.returncode == 2, r
    assert "watch draws on a terminal" in r.stderr


def test_watch_draws_in_place_until_interrupted(sim, terminal):
    t = terminal("--port", sim.port, "watch")
    screen = t.read_until("TZ")
    screen = t.read_until("records/s", 5)
    assert "\x1b[?25l" in screen  # the cursor is hidden while the view runs
    for label, value in [("FX", "1.50 N"), ("FZ", "10.00 N"), ("TX", "0.125 N-m")]:
        assert re.search(label + r"\s+" + re.escape(value), screen), screen
    assert "status 0" in screen
    time.sleep(0.5)
    # Redrawn over itself: cursor up the nine lines of the view.
    assert "\x1b[9A" in t.read_until("\x1b[9A", 5)
    t.interrupt()
    assert t.wait() == 0
    assert t.output.decode("latin-1").endswith("\x1b[?25h") or "\x1b[?25h" in t.output.decode("latin-1")


@pytest.mark.parametrize("args, full, bar", [
    # The largest value seen: 10 N of FZ fills its half of the bar on a 580 N sensor.
    ((), "full bar 10.00 N, 0.125 N-m (the largest seen)", 1.0),
    (("--scale", "20"), "full bar 20.00 N, 20.000 N-m (--scale)", 0.5),
], ids=["largest", "scale"])
def test_watch_scales_its_bars(sim, terminal, args, full, bar):
    t = terminal("--port", sim.port, "watch", "--duration", "0.3", *args)
    assert t.wait() == 0
    screen = t.output.decode("latin-1")
    assert full in screen, screen
    fz = re.findall(r"FZ\s+10\.00 N\s+\[ *\|(#*) *\]", screen)
    assert fz, screen
    half = (len(re.search(r"\[( *)\|", screen.split("FZ", 1)[1]).group(1)))
    assert len(fz[-1]) == int(bar * half + 0.5)


def test_watch_duration_ends_by_itself(sim, terminal):
    t = terminal("--port", sim.port, "watch", "--duration", "0.5")
    assert t.wait() == 0
    out = t.output.decode("latin-1")
    rate = re.findall(r"(\d+) records/s", out)
    # Every picture shows the rate so far, the first ones too.
    assert rate and all(60 <= int(r) <= 140 for r in rate[1:]), out


@pytest.mark.parametrize("command", [["stream", "--count", "100000"], ["watch"]])
def test_stream_and_watch_end_with_the_device_gone(simulator, terminal, command):
    # The pseudo-terminal hangs up some records into the stream, as a pulled cable does: what
    # came before is shown, then the error that says so, and the exit status 1.
    sim = simulator("--fault", "gone", "--fault-after", "QS", "--fault-at", "300")
    if command[0] == "watch":
        t = terminal("--port", sim.port, *command)
        code = t.wait()
        shown = t.output.decode("latin-1")
        assert "records/s" in shown, shown
    else:
        r = run("--port", sim.port, *command)
        code, shown = r.returncode, r.stderr
        assert re.search(r"^ +[\d.]+ +0 +60 +-90 +400", r.stdout, re.M), r.stdout
    assert code == 1, shown
    assert (
        "brellix: error 0x800409BB: The device on " + sim.port + " has gone: it was unplugged, "
        "switched off or closed at its other end." in shown
    ), shown


def test_a_fast_stream_over_tcp_stops_with_its_records_buffered(simulator, tmp_path):
    # Without delays the controller streams as fast as the connection takes its records, so tens
    # of thousands of them wait in the system's buffers when the stop goes out: the stop reads
    # through them to the echo instead of giving up after a fixed amount.
    sim = simulator("--no-delays", "--line", "whole", tcp=True)
    out = tmp_path / "records.txt"
    with open(out, "wb") as f:
        r = run("--port", sim.port, "stream", "--count", "50000", "+", "send", "SF", stdout=f,
                timeout=120)
    assert r.returncode == 0, r
    lines = out.read_bytes().decode("latin-1").splitlines()
    assert sum(1 for line in lines if line.split()[1:2] == ["0"]) == 50000, lines[-3:]
    # The command after the stop got its own reply.
    assert lines[-4:] == ["SF<CR><LF>", "<ACK>100<CR><LF>", "<ACK><CR><LF>", ">"], lines[-5:]


def test_a_stream_read_slowly_over_tcp_stops_behind_megabytes_of_records(simulator):
    # The reader of the command's output pauses while the controller streams as fast as the
    # connection takes it: when the stop goes out, megabytes of records fill the buffers of the
    # connection's two ends, where no count of waiting input sees them. The stop reads through
    # them and the next command gets its own reply.
    sim = simulator("--no-delays", "--line", "whole", tcp=True)
    command = [BRELLIX, "--port", sim.port, "--json", "stream", "--count", "200000", "+", "send",
               "SF"]
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, start_new_session=True, env=_environment())
    # Read through the same buffered reader throughout (communicate() would skip what its buffer
    # already holds); a timer ends a command that never ends.
    killer = threading.Timer(120, proc.kill)
    killer.start()
    try:
        first = [proc.stdout.readline() for _ in range(1000)]
        time.sleep(6)
        rest = proc.stdout.read()
        err = proc.stderr.read()
        proc.wait()
    finally:
        killer.cancel()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    lines = b"".join(first + [rest]).decode("latin-1").splitlines()
    assert proc.returncode == 0, err.decode("latin-1")
    records = [json.loads(line) for line in lines[:-1]]
    assert len(records) == 200000 and all(r["status"] == 0 for r in records), lines[-3:]
    assert json.loads(lines[-1]) == {"command": "SF", "reply": "SF\r\n\x06100\r\n\x06\r\n>"}


def test_a_lost_qr_ends_the_stream_saying_how_to_stop_the_controller():
    # "QR" never reaches the controller: the stop sends it again twice, then ends with what the
    # person at the bench needs to know (on the virtual clock, within seconds of it).
    r = run("--port", "sim:fault=lose,fault-after=QR", "--virtual-clock", "stream", "--count", "3")
    assert r.returncode == 1, r
    assert "\"QR\" went out 3 times" in r.stderr, r
    assert "it may still be streaming" in r.stderr, r
    assert "restart it" in r.stderr, r
