# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Several commands joined by + in one run: one open port, one restart, in order, stopping at the
first failure; and what the recordings made in such a run say about themselves."""

import datetime
import json

from conftest import chain, recording, run, sent_lines

# The --loaded simulator's load in counts: 640 counts per N, 16000 per N-m.
LOADED = ["960", "-1440", "6400", "2000", "-800", "320"]


def restarts(trace):
    return sent_lines(trace).count("<CTRL-W>")


def test_bias_a_setting_and_a_recording_on_a_16_bit_controller(simulator, tmp_path):
    # A restart brings the permanent memory back, and with it no bias and the power-on format:
    # only in one run can the recording show both.
    sim = simulator("--loaded")
    csv, trace = tmp_path / "run.csv", tmp_path / "trace.log"
    before = datetime.datetime.now(datetime.timezone.utc)
    r = run("--port", sim.port, "--trace", str(trace), *chain(
        ("bias",), ("set", "sample-frequency", "150"), ("set", "axes", "FX,FY,FZ,TZ"),
        ("stream", "--count", "20", "--csv", str(csv))))
    assert r.returncode == 0, r
    assert restarts(trace) == 1
    assert r.stderr.startswith(
        "brellix: biased; the bias lasts until the controller restarts\n"
        "brellix: sample-frequency set to 150; it lasts until the controller restarts, unless "
        "memory store keeps it\n"
        "brellix: axes set to FX,FY,FZ,TZ; it lasts until the controller restarts (the start-up "
        "buffer can set it at each restart)\nstream: 20 records"), r

    header, columns, rows = recording(csv.read_text())
    assert columns == ["time", "status", "fx", "fy", "fz", "tx", "ty", "tz"]
    # Biased, and TX, TY off: empty, not a reading of 0.
    assert [row[1:] for row in rows] == [["0", "0", "0", "0", "", "", "0"]] * 20
    start = datetime.datetime.fromisoformat(header["start"])
    assert start.utcoffset() is not None
    assert before - datetime.timedelta(seconds=1) <= start <= datetime.datetime.now(
        datetime.timezone.utc)
    assert header["port"] == sim.port
    assert (header["restarted"], header["firmware-version"]) == ("yes", "6.01")
    assert header["serial-number"] == "FT12345"
    assert (header["force-units"], header["torque-units"]) == ("N", "N-m")
    assert (header["counts-per-force"], header["counts-per-torque"]) == ("640", "16000")
    assert header["units"] == "counts"
    assert header["sample-frequency"] == "150"
    assert (header["data-mode"], header["data-type"], header["checksum"]) == ("ascii", "R", "off")
    assert header["axes"] == "FX,FY,FZ,TZ"
    assert (header["bias-applied"], header["bias-commands"]) == ("yes", "bias")

    # The same without the bias: the load, read from the wide fields of the 16-bit controller.
    r = run("--port", sim.port, *chain(("set", "axes", "FX,FY,FZ,TZ"),
                                       ("stream", "--count", "3", "--csv", str(csv))))
    assert r.returncode == 0, r
    header, _, rows = recording(csv.read_text())
    assert [row[1:] for row in rows] == [["0"] + LOADED[:3] + ["", "", LOADED[5]]] * 3
    assert (header["bias-applied"], header["bias-commands"]) == ("no", "none")


def test_a_recording_in_calibrated_units_names_them(simulator, tmp_path):
    sim = simulator("--loaded")
    r = run("--port", sim.port, *chain(("bias",), ("unbias",),
                                       ("stream", "--count", "2", "--units", "cal", "--csv", "-")))
    assert r.returncode == 0, r
    header, columns, rows = recording(r.stdout)
    assert columns == ["time", "status", "fx_N", "fy_N", "fz_N", "tx_N-m", "ty_N-m", "tz_N-m"]
    assert [float(v) for v in rows[0][2:]] == [1.5, -2.25, 10.0, 0.125, -0.05, 0.02]
    assert header["units"] == "cal: forces in N, torques in N-m"
    assert (header["bias-applied"], header["bias-commands"]) == ("no", "bias, unbias")


def test_a_recording_without_a_restart_says_what_it_cannot_know(sim):
    r = run("--port", sim.port, "--no-reset", "stream", "--count", "1", "--csv", "-")
    assert r.returncode == 0, r
    header, _, rows = recording(r.stdout)
    assert len(rows) == 1
    assert header["restarted"] == "no"
    assert header["firmware-version"].startswith("unknown: the controller was not restarted")
    assert header["calibration"].startswith("unknown: ")
    assert "serial-number" not in header


def test_the_first_failure_ends_the_chain_with_its_status(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--trace", str(trace),
            *chain(("send", "SF"), ("send", "XY"), ("bias",)))
    assert r.returncode == 1, r
    assert r.stdout.startswith("SF<CR><LF>")
    assert r.stderr == (
        "brellix: error 0x80040A0B: Error Message From Controller: E101 Unknown command\n"
        "brellix: stopped at command 2 of 3 (send XY); the commands after it did not run\n")
    sent = sent_lines(trace)
    assert sent[-2:] == ["SF<CR>", "XY<CR>"] and "SB<CR>" not in sent


def test_a_usage_error_found_while_running_ends_the_chain_with_2(sim):
    # Calibrated units need the restart; with --no-reset that shows only once the command runs.
    r = run("--port", sim.port, "--no-reset", *chain(("send", "SF"), ("read", "--units", "cal"),
                                                     ("send", "SF")))
    assert r.returncode == 2, r
    assert r.stdout.count("<ACK>100") == 1
    assert r.stderr.endswith("stopped at command 2 of 3 (read --units cal); the commands after "
                             "it did not run\n")


def test_a_setting_lasts_until_a_restart_in_the_chain(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--trace", str(trace), *chain(
        ("set", "sample-frequency", "250"), ("get", "sample-frequency"), ("reset",),
        ("get", "sample-frequency")))
    assert r.returncode == 0, r
    lines = r.stdout.splitlines()
    assert lines[0] == "250" and lines[-1] == "100"
    assert restarts(trace) == 2  # the one on opening, and the reset command's own


def test_the_reset_command_first_restarts_once(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--trace", str(trace), *chain(("reset",), ("info",)))
    assert r.returncode == 0, r
    assert restarts(trace) == 1
    assert "Firmware version:   6.01" in r.stdout


def test_global_options_hold_for_the_whole_chain(sim):
    r = run(*chain(("--port", sim.port, "get", "sample-frequency"), ("read", "--json")))
    assert r.returncode == 0, r
    first, second = r.stdout.split("}\n{", 1)
    assert json.loads(first + "}") == {"sample-frequency": 100}
    assert json.loads("{" + second)["records"][0]["fz"] == 400


def test_send_takes_a_plus_sign_after_the_double_dash(sim, tmp_path):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace),
            *chain(("send", "SF"), ("send", "--", "+")))
    assert r.returncode == 1, r  # the controller knows no command "+"
    assert sent_lines(trace) == ["SF<CR>", "+<CR>"]
    assert "stopped at command 2 of 2 (send -- +)\n" in r.stderr


def test_help_tells_how_to_chain():
    r = run("--help")
    assert r.returncode == 0, r
    assert "join them with a standalone +" in r.stdout
    assert "bias + set sample-frequency 500 + stream --count 1000 --csv run.csv" in r.stdout
    assert "send -- + sends a plus sign" in r.stdout
