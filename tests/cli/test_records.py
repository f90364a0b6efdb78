# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""info, read, bias, unbias, delete-biases, peaks against the simulated controller."""

import json

import pytest

import signal
import subprocess
import time

from conftest import BRELLIX, NOT_RESPONDING, _environment, chain, run, sent_lines

AXES = ["fx", "fy", "fz", "tx", "ty", "tz"]
# The simulator's default load (N and N-m) and its calibration: 40 counts per N, 1000 per N-m.
LOAD = [1.5, -2.25, 10.0, 0.125, -0.05, 0.02]
COUNTS = [60, -90, 400, 125, -50, 20]


def test_info_reports_generation_and_calibration(sim):
    r = run("--port", sim.port, "--json", "info")
    assert r.returncode == 0, r
    info = json.loads(r.stdout)
    assert info["firmware_version"] == pytest.approx(6.01)
    assert info["firmware_version_text"] == "6.01"
    assert info["controller_version"] == 0
    assert info["supports_16_bit_matrix"] is True
    assert info["active_frame"] == 0
    assert info["frame_name"] == "BASE"
    assert info["serial_number"] == "FT12345"
    assert (info["force_units"], info["torque_units"], info["distance_units"]) == ("N", "N-m", "m")
    assert (info["counts_per_force"], info["counts_per_torque"]) == (40.0, 1000.0)
    assert (info["max_force"], info["max_torque"]) == (580, 20)
    assert r.stderr == ""


@pytest.mark.parametrize(
    "options, version, generation, sixteen",
    [
        ((), "6.01", "6.0 or later", "supported"),
        # As the banner wrote it, the trailing zero kept.
        (("--firmware", "5.20"), "5.20", "before 6.0", "not supported"),
        (("--loaded",), "6.01", "6.0 or later", "supported, in use"),
    ],
)
def test_info_text_tells_the_generation(simulator, options, version, generation, sixteen):
    sim = simulator(*options)
    r = run("--port", sim.port, "info")
    assert r.returncode == 0, r
    lines = dict(line.split(":", 1) for line in r.stdout.splitlines())
    assert lines["Firmware version"].strip() == version
    assert lines["Generation"].strip() == generation
    assert lines["16-bit matrix"].strip() == sixteen
    assert lines["Serial number"].strip() == "FT12345"


def test_no_reset_opens_without_restarting_the_controller(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "read")
    assert r.returncode == 0, r
    text = trace.read_text(encoding="latin-1")
    assert "<CTRL-W>" not in text
    assert "-> <CTRL-T>" in text
    r = run("--port", sim.port, "--trace", str(trace), "read")
    assert "-> <CTRL-W>" in trace.read_text(encoding="latin-1")


def test_read_counts_as_json(sim):
    r = run("--port", sim.port, "--json", "read", "-n", "3")
    assert r.returncode == 0, r
    out = json.loads(r.stdout)
    assert out["units"] == "counts"
    assert len(out["records"]) == 3
    for record in out["records"]:
        assert list(record) == ["status"] + AXES
        assert [record[a] for a in AXES] == COUNTS
        assert record["status"] == 0


def test_read_in_calibrated_units(sim):
    r = run("--port", sim.port, "--json", "read", "--units", "cal")
    assert r.returncode == 0, r
    out = json.loads(r.stdout)
    assert (out["force_units"], out["torque_units"]) == ("N", "N-m")
    record = out["records"][0]
    assert [record[a] for a in AXES] == pytest.approx(LOAD)


def test_read_text_table_names_the_units(sim):
    r = run("--port", sim.port, "read", "-n", "2", "--units", "cal")
    assert r.returncode == 0, r
    heading, *rows = r.stdout.splitlines()
    assert heading.split() == ["status", "FX", "(N)", "FY", "(N)", "FZ", "(N)",
                               "TX", "(N-m)", "TY", "(N-m)", "TZ", "(N-m)"]
    assert len(rows) == 2
    # Forces to a fortieth of a newton (2 decimals), torques to a thousandth of a newton-metre.
    assert rows[0].split() == ["0", "1.50", "-2.25", "10.00", "0.125", "-0.050", "0.020"]


def test_bias_zeroes_the_records_that_follow(sim):
    assert run("--port", sim.port, "bias").returncode == 0
    r = run("--port", sim.port, "--no-reset", "--json", "read")
    assert [r_ for r_ in json.loads(r.stdout)["records"][0].values()] == [0] * 7
    # unbias takes the bias back off; delete-biases empties the stack.
    assert run("--port", sim.port, "--no-reset", "unbias").returncode == 0
    r = run("--port", sim.port, "--no-reset", "--json", "read")
    assert [json.loads(r.stdout)["records"][0][a] for a in AXES] == COUNTS
    assert run("--port", sim.port, "--no-reset", "bias").returncode == 0
    r = run("--port", sim.port, "--no-reset", "delete-biases")
    assert r.returncode == 0 and r.stderr == "brellix: all biases deleted\n", r
    r = run("--port", sim.port, "--no-reset", "--json", "read")
    assert [json.loads(r.stdout)["records"][0][a] for a in AXES] == COUNTS


def test_peaks_then_clear(sim, tmp_path):
    assert run("--port", sim.port, "set", "collect-peaks", "on").returncode == 0
    assert run("--port", sim.port, "--no-reset", "read", "-n", "3").returncode == 0
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "--json", "peaks", "--clear")
    assert r.returncode == 0, r
    peaks = json.loads(r.stdout)
    assert [peaks["min_" + a] for a in AXES] == COUNTS
    assert [peaks["max_" + a] for a in AXES] == COUNTS
    assert peaks["cleared"] is True and peaks["collect_peaks"] is True
    sent = sent_lines(trace)
    # One query for all twelve peaks, then the clear.
    assert sent[-2:] == ["QP<CR>", "SC<CR>"]

    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "peaks")
    assert r.returncode == 0, r
    lines = r.stdout.splitlines()
    assert lines[0].split() == ["FX", "FY", "FZ", "TX", "TY", "TZ"]
    assert lines[1].split()[0] == "min" and lines[2].split()[0] == "max"
    assert "SC<CR>" not in trace.read_text()


def test_axes_that_are_off_are_no_readings(sim):
    # Records of data type R carry only the axes that are on; the others are empty or null,
    # never a 0 that reads as a load.
    r = run("--port", sim.port, *chain(("set", "axes", "FX,TZ"), ("read",)))
    assert r.returncode == 0, r
    heading, row = r.stdout.splitlines()
    assert len(heading.split()) == 7
    assert row.split() == ["0", "60", "20"]
    # Right-aligned under their headings, the empty columns between them.
    assert row.index("60") == heading.index("FX") and row.rindex("20") == heading.index("TZ")
    r = run("--port", sim.port, "--json", *chain(("set", "axes", "FX,TZ"), ("read", "--units", "cal")))
    assert r.returncode == 0, r
    assert json.loads(r.stdout)["records"][0] == {"status": 0, "fx": 1.5, "fy": None, "fz": None,
                                                  "tx": None, "ty": None, "tz": 0.02}


def test_an_interrupted_json_read_prints_what_it_read(sim, tmp_path):
    trace = tmp_path / "trace.log"
    process = subprocess.Popen(
        [BRELLIX, "--port", sim.port, "--trace", str(trace), "--json", "read", "-n", "1000000"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, env=_environment())
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if trace.exists() and trace.read_text(encoding="latin-1").count("-> <CTRL-T>") >= 5:
            break
        time.sleep(0.02)
    process.send_signal(signal.SIGINT)
    out, err = process.communicate(timeout=10)
    assert process.returncode == 130, err
    records = json.loads(out)["records"]
    assert 5 <= len(records) < 1000000
    assert all(record["fz"] == 400 for record in records)
    assert f"read: interrupted after {len(records)} of 1000000 records" in err.decode()


def test_peaks_with_collection_off_show_none(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--trace", str(trace), "peaks")
    assert (r.returncode, r.stdout) == (0, ""), r
    assert "peak collection is off, so there are no peaks to show" in r.stderr
    assert "QP<CR>" not in sent_lines(trace)
    r = run("--port", sim.port, "--json", "peaks")
    assert r.returncode == 0, r
    peaks = json.loads(r.stdout)
    assert peaks["collect_peaks"] is False
    assert [peaks["min_" + a] for a in AXES] == [None] * 6
    assert [peaks["max_" + a] for a in AXES] == [None] * 6


def test_read_from_a_silent_controller_fails_with_its_number(simulator):
    sim = simulator("--off")
    r = run("--port", sim.port, "--no-reset", "read")
    assert r.returncode == 1
    assert r.stderr.strip().endswith(NOT_RESPONDING), r
    assert r.stdout == ""


def test_calibrated_units_without_counts_per_unit_fail_clearly(simulator):
    # A corrupted memory left unrepaired has no calibration information.
    sim = simulator("--nvram-corrupt")
    r = run("--port", sim.port, "--no", "read", "--units", "cal")
    assert r.returncode == 1, r
    assert "brellix: error 11: The controller reports no counts per unit" in r.stderr
    assert "NVRAM Corrupted" in r.stderr
