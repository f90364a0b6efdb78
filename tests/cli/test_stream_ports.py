# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""stream with several --port options: two brellix-sim controllers with known loads on their own
pseudo-terminals, recorded at once into one output in the order of one host clock."""

import json
import re

import pytest

from conftest import LINE, recording, run

# Whole counts at the simulator's 40 counts per N and 1000 per N-m.
LOADS = {
    "a": ("1.5:-2.25:10:0.125:-0.05:0.02", ["60", "-90", "400", "125", "-50", "20"]),
    "b": ("12:-7.5:30:-0.4:0.25:0.6", ["480", "-300", "1200", "-400", "250", "600"]),
}


@pytest.fixture
def pair(simulator):
    """Two controllers: their ports, and each port's counts."""
    sims = {name: simulator("--load", load) for name, (load, _) in LOADS.items()}
    return [sims["a"].port, sims["b"].port], {sims[n].port: LOADS[n][1] for n in sims}


def ports_args(ports):
    return [arg for port in ports for arg in ("--port", port)]


def alternations(names):
    return sum(1 for before, after in zip(names, names[1:]) if before != after)


def test_one_csv_of_both_controllers_in_host_time_order(pair, tmp_path):
    ports, counts = pair
    csv = tmp_path / "both.csv"
    r = run(*ports_args(ports), "stream", "--duration", "1", "--csv", str(csv))
    assert r.returncode == 0, r
    header, columns, rows = recording(csv.read_text())
    assert columns == ["time", "port", "status", "fx", "fy", "fz", "tx", "ty", "tz"]
    times = [float(row[0]) for row in rows]
    assert times == sorted(times), "records of all controllers in host-time order"
    names = [row[1] for row in rows]
    for port in ports:
        mine = [row for row in rows if row[1] == port]
        assert 60 <= len(mine) <= 140, (port, len(mine))
        assert all(row[2:] == ["0"] + counts[port] for row in mine), port
    # Both streamed at once: their records interleave instead of following each other (behind a
    # USB adapter they come a packet, about two records, at a time).
    assert alternations(names) >= (40 if LINE.startswith("usb") else 100), names[:20]
    # The # lines describe every port under its number.
    assert header["port"] == "the port the record came from; port-1 to port-2 below describe each"
    assert "on one clock for every port" in header["time"]
    for number, port in enumerate(ports, 1):
        key = f"port-{number}"
        assert header[key] == port
        assert (header[key + "-restarted"], header[key + "-firmware-version"]) == ("yes", "6.01")
        assert header[key + "-serial-number"] == "FT12345"
        assert header[key + "-units"] == "counts"
    # Each port's summary, then the whole.
    for port in ports:
        assert re.search(rf"^stream \({re.escape(port)}\): \d+ records in [\d.]+ s, [\d.]+ "
                         r"records/s; none dropped or resynchronised$", r.stderr, re.M), r.stderr
    assert re.search(rf"^stream: {len(rows)} records of 2 controllers, in host-time order$",
                     r.stderr, re.M), r.stderr


@pytest.mark.parametrize("form", ["json", "text"])
def test_count_takes_as_many_records_of_each_controller(pair, form):
    ports, counts = pair
    r = run(*ports_args(ports), *(["--json"] if form == "json" else []), "stream", "--count", "5")
    assert r.returncode == 0, r
    lines = r.stdout.splitlines()
    if form == "json":
        records = [json.loads(line) for line in lines]
        assert all(list(rec)[:3] == ["time", "port", "status"] for rec in records)
        seen = [(rec["time"], rec["port"], [str(rec[k]) for k in ("fx", "fy", "fz", "tx", "ty", "tz")])
                for rec in records]
    else:
        assert lines[0].split() == ["time", "port", "status", "FX", "FY", "FZ", "TX", "TY", "TZ"]
        seen = [(float(f[0]), f[1], f[3:]) for f in (line.split() for line in lines[1:])]
    assert [t for t, _, _ in seen] == sorted(t for t, _, _ in seen)
    for port in ports:
        assert [values for _, p, values in seen if p == port] == [counts[port]] * 5


def test_a_controller_that_fails_stops_the_others(sim):
    # The second controller never answers "QS": its stream fails at once, and the first one's
    # stream is stopped with it instead of running for the whole duration.
    r = run("--port", sim.port, "--port", "sim:silence=QS", "stream", "--duration", "30",
            timeout=20)
    assert r.returncode == 1, r
    assert "brellix: the stream of sim:silence=QS failed; the others were stopped with it" in \
        r.stderr, r.stderr
    assert r.stderr.endswith("brellix: error 0x800409AD: The Controller is Off or Not Responding\n")
    # The first controller was left idle: a command of its own talks to it at once.
    r = run("--port", sim.port, "--no-reset", "send", "SF")
    assert r.returncode == 0 and "<ACK>100" in r.stdout, r


def test_no_reset_holds_for_every_port(pair, tmp_path):
    ports, _ = pair
    csv = tmp_path / "plain.csv"
    r = run("--no-reset", *ports_args(ports), "stream", "--count", "2", "--csv", str(csv))
    assert r.returncode == 0, r
    header, _, rows = recording(csv.read_text())
    assert [header[f"port-{n}-restarted"] for n in (1, 2)] == ["no", "no"]
    assert len(rows) == 4


@pytest.mark.parametrize("args,message", [
    (["--port", "sim:", "--port", "sim:noise=1", "info"],
     "--port is given 2 times, but this command takes one controller (stream and dashboard "
     "take several)"),
    (["--port", "sim:", "--port", "sim:", "stream"], "--port sim: is given twice"),
    (["--port", "sim:", "--port", "sim:noise=1", "--trace", "-", "stream"],
     "--trace takes the line of one controller: give it with one --port"),
    (["--port", "sim:", "--port", "sim:noise=1", "bias", "+", "stream"],
     "this command takes one controller"),
], ids=["one-controller command", "twice", "trace of two", "chained bias"])
def test_several_ports_where_they_cannot_be(args, message):
    r = run(*args)
    assert r.returncode == 2, r
    assert message in r.stderr, r
    assert r.stdout == ""
