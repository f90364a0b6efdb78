# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix calibration store, set-info and show, and frame create with frame show's transform:
against the simulated controller inside the command (sim: on the virtual clock) on both
generations, and against brellix-sim on a pseudo-terminal on the real clock."""

import json

import pytest

from conftest import DATA, chain, run, sent_lines

CAL = str(DATA / "FT12345.dat")
GENERATIONS = ("5.20", "6.01")


def other_file(tmp_path):
    """FT12345.dat with another serial number and other units and counts."""
    text = (DATA / "FT12345.dat").read_bytes().decode("latin-1")
    text = text.replace("Serial #:FT12345", "Serial #:FT7001")
    text = text.replace("Counts per N = 40.0  Counts per N-m = 1000.0",
                        "Counts per lbf = 175.5  Counts per lbf-in = 3250.5")
    path = tmp_path / "FT7001.dat"
    path.write_bytes(text.encode("latin-1"))
    return str(path)


def show_json(port, *before):
    args = chain(*before, ["calibration", "show"]) if before else ["calibration", "show"]
    r = run("--port", port, "--virtual-clock", "--json", *args)
    assert r.returncode == 0, r
    return json.loads(r.stdout)


@pytest.mark.parametrize("firmware", GENERATIONS)
def test_store_gives_the_active_frame_the_files_information(firmware, tmp_path):
    port = f"sim:firmware={firmware}"
    out = show_json(port, ["calibration", "store", other_file(tmp_path)])
    # The newer generation keeps the transducer's serial number, which a download sets.
    serial = "FT12345" if firmware == "6.01" else "FT7001"
    assert {k: out[k] for k in ("serial_number", "force_units", "torque_units", "distance_units",
                                "counts_per_force", "counts_per_torque")} == {
        "serial_number": serial, "force_units": "lbf", "torque_units": "lbf-in",
        "distance_units": "in", "counts_per_force": 175.5, "counts_per_torque": 3250.5}

    r = run("--port", port, "--virtual-clock", "calibration", "store", CAL)
    assert r.returncode == 0, r
    assert r.stderr.endswith(
        f"brellix: the calibration information of {CAL} is stored for tool frame 0 (BASE)\n"), r


@pytest.mark.parametrize("firmware", GENERATIONS)
def test_set_info_then_show(firmware):
    r = run("--port", f"sim:firmware={firmware}", "--virtual-clock", *chain(
        ["calibration", "set-info", "--force-units", "lbf", "--distance-units", "in",
         "--counts-per-force", "200", "--counts-per-torque", "4000.5", "--serial", "FT0042"],
        ["calibration", "show"]))
    assert r.returncode == 0, r
    serial = "FT12345" if firmware == "6.01" else "FT0042"
    lines = r.stdout.splitlines()
    assert lines[:10] == [
        "Active frame:       0 (BASE)",
        f"Serial number:      {serial}",
        "Force units:        lbf",
        "Torque units:       lbf-in",
        "Distance units:     in",
        "Counts per force:   200",
        "Counts per torque:  4000.5",
        "Rated force:        580 lbf",
        "Rated torque:       20 lbf-in",
        "Thermistor:         2070",
    ], r.stdout
    assert lines[10] == "Calibration matrix (rows FX..TZ, columns gauges 0..7):"
    assert [line.split()[0] for line in lines[11:]] == ["FX", "FY", "FZ", "TX", "TY", "TZ"]
    assert all(len(line.split()) == 9 for line in lines[11:])
    if firmware == "6.01":
        assert ("the controller keeps its transducer's serial number FT12345, which a download "
                "sets") in r.stderr
    else:
        assert "brellix: calibration information stored for tool frame 0 (BASE)\n" in r.stderr
        # The older generation stores the record byte by byte, with the steps on standard error.
        assert "Storing Calibration Information: Storing Checksum\n" in r.stderr


def test_show_gives_the_matrix_of_a_downloaded_file_and_the_thermistor():
    r = run("--port", "sim:", "--virtual-clock", "--json",
            *chain(["calibration", "download", CAL], ["calibration", "show"]))
    assert r.returncode == 0, r
    # The download's outcome, then the calibration.
    decoder = json.JSONDecoder()
    download, end = decoder.raw_decode(r.stdout)
    assert download["verified"] is True
    out = json.loads(r.stdout[end:])
    assert out["thermistor_value"] == 2070
    matrix = out["calibration_matrix"]
    assert len(matrix) == 6 and all(len(row) == 8 for row in matrix)
    # The file's first row, as the controller holds it: whole steps of 1/8192.
    for got, want in zip(matrix[0], [1.624, -0.182, 0.097, -0.043, 0.211, -0.019, 0, 0]):
        assert got == pytest.approx(want, abs=0.5 / 8192)
        assert (got * 8192) == round(got * 8192)


def test_set_info_refuses_what_the_record_cannot_hold_before_anything_is_sent(tmp_path):
    good = {"--force-units": "N", "--distance-units": "m", "--counts-per-force": "40",
            "--counts-per-torque": "1000", "--serial": "FT1"}
    cases = [
        ("--force-units", "kgfm", "longer than the 3 characters"),
        ("--force-units", "", "needs a force unit"),
        ("--distance-units", "m,m", "cannot hold a comma"),
        ("--distance-units", "m=", "cannot hold a comma, an equals sign"),
        ("--serial", "FT123456", "longer than the 7 characters"),
        ("--serial", "FT\r1", "control character"),
        ("--counts-per-force", "nan", "is not a number of counts above zero"),
        ("--counts-per-torque", "inf", "is not a number of counts above zero"),
        ("--counts-per-torque", "-5", "is not a number of counts above zero"),
        ("--counts-per-force", "0", "is not a number of counts above zero"),
    ]
    for option, value, said in cases:
        trace = tmp_path / "t.log"
        args = {**good, option: value}
        r = run("--port", "sim:", "--virtual-clock", "--trace", str(trace), "calibration",
                "set-info", *[part for pair in args.items() for part in pair])
        assert r.returncode == 2, (option, value, r)
        assert said in r.stderr, (option, value, r)
        assert r.stderr.startswith(f"brellix: {option}: "), r
        assert not trace.exists() or sent_lines(trace) == [], (option, value)
    r = run("--port", "sim:", "calibration", "set-info", "--force-units", "N")
    assert r.returncode == 2, r


def test_store_and_set_info_need_the_restart():
    for args in (["calibration", "store", CAL],
                 ["calibration", "set-info", "--force-units", "N", "--distance-units", "m",
                  "--counts-per-force", "40", "--counts-per-torque", "1000", "--serial", "FT1"],
                 ["calibration", "show"],
                 ["frame", "create", "3", "TOOL", "0", "0", "0", "0", "0", "0"]):
        r = run("--port", "sim:", "--virtual-clock", "--no-reset", *args)
        assert r.returncode == 2, (args, r)
        assert "run it without --no-reset" in r.stderr, r


@pytest.mark.parametrize("firmware", GENERATIONS)
def test_a_created_frame_shows_its_transform_and_carries_the_information(firmware):
    r = run("--port", f"sim:firmware={firmware}", "--virtual-clock", "--json", *chain(
        ["frame", "create", "3", "TOOL", "0", "-0.01", "0.15", "0", "-4.25", "90"],
        ["frame", "select", "3"],
        ["frame", "show"],
        ["calibration", "show"]))
    assert r.returncode == 0, r
    decoder = json.JSONDecoder()
    frame, end = decoder.raw_decode(r.stdout)
    # -4.25 degrees go out as -42 tenths: halves to the even neighbour.
    assert frame == {"active_frame": 3, "frame_name": "TOOL", "transform": {
        "x": 0.0, "y": -0.01, "z": 0.15, "rx": 0.0, "ry": -4.2, "rz": 90.0,
        "distance_units": "m", "angle_units": "degrees"}}
    calibration = json.loads(r.stdout[end:])
    assert (calibration["active_frame"], calibration["force_units"],
            calibration["counts_per_force"]) == (3, "N", 40.0)
    assert ("brellix: tool frame 3 (TOOL) created with the calibration information of frame 0; "
            "run-time memory stored\n") in r.stderr


def test_frame_create_refuses_a_name_or_number_that_would_change_the_line(tmp_path):
    cases = [
        (["TO, OL"], "NAME: 'TO, OL': a frame name cannot hold a comma"),
        (["TOOL,"], "a frame name cannot hold a comma"),
        (["TO\rOL"], "NAME: 'TO<CR>OL'"),
        ([""], "needs a frame name"),
    ]
    for name, said in cases:
        trace = tmp_path / "t.log"
        r = run("--port", "sim:", "--virtual-clock", "--trace", str(trace), "frame", "create",
                "3", *name, "0", "0", "0", "0", "0", "0")
        assert (r.returncode, r.stdout) == (2, ""), (name, r)
        assert said in r.stderr, (name, r)
        assert not trace.exists() or sent_lines(trace) == []
    for values in (["0", "0", "nan", "0", "0", "0"], ["0", "0", "0", "0", "0", "1e999"],
                   ["0", "0", "0"]):
        r = run("--port", "sim:", "frame", "create", "3", "TOOL", *values)
        assert r.returncode == 2, (values, r)


def test_on_a_pseudo_terminal(sim, tmp_path):
    # brellix-sim on the real clock: the information and the frame go over the line as the
    # command sends them.
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--trace", str(trace), *chain(
        ["calibration", "set-info", "--force-units", "lbf", "--distance-units", "in",
         "--counts-per-force", "200", "--counts-per-torque", "4000", "--serial", "FT12345"],
        ["frame", "create", "2", "GRIP", "0", "0", "1.5", "0", "0", "90"],
        ["frame", "select", "2"],
        ["frame", "show"]))
    assert r.returncode == 0, r
    assert r.stdout == ("Active frame:  2\nFrame name:    GRIP\n"
                        "Translation:   0.0000, 0.0000, 1.5000 in\n"
                        "Rotation:      0.0, 0.0, 90.0 degrees\n"), r
    sent = sent_lines(trace)
    assert "DX FC=200,TC=4000,FU=lbf,TU=lbf-in,DU=in<CR>" in sent
    assert "TC2, GRIP, 0, 0, 3000, 0, 0, 900<CR>" in sent
    r = run("--port", sim.port, "--json", "calibration", "show")
    assert r.returncode == 0, r
    out = json.loads(r.stdout)
    assert (out["force_units"], out["counts_per_torque"], out["thermistor_value"]) == (
        "lbf", 4000.0, 2070)
