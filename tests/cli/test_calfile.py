# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""calfile show and calfile copy: calibration files through Calvex, no controller needed."""

import json

import pytest

from conftest import DATA, run

SAMPLE = str(DATA / "FT12345.dat")


def test_show_json_holds_every_value(tmp_path):
    r = run("--json", "calfile", "show", SAMPLE)
    assert r.returncode == 0, r
    f = json.loads(r.stdout)
    assert list(f) == [
        "part_type", "time", "serial_number", "counts_per_force", "counts_per_torque",
        "force_units", "torque_units", "distance_units", "software_version", "max_force",
        "max_torque", "distance", "tool_frame", "num_gages", "tool_number", "description",
        "cal_low", "cal_mid", "cal_high", "cal_fz_low", "cal_fz_high", "ver_low", "ver_mid",
        "ver_high", "ver_fz_low", "ver_fz_high", "count_gain", "thermistor_value", "gain_slope",
        "gain_multiplier", "hw_temp_comp", "default_resolution", "write_adc_count_gain",
        "write_temp_comp_info", "unbiased_vector", "bias_vector_string", "big_rod_length",
        "small_rod_length", "calibration_matrix", "bias_slope", "axis_range", "missing_values"]
    assert f["part_type"] == "FT-Sim"
    assert f["time"] == "2024-06-03 14:30"
    assert f["serial_number"] == "FT12345"
    assert (f["counts_per_force"], f["counts_per_torque"]) == (40.0, 1000.0)
    assert (f["force_units"], f["torque_units"], f["distance_units"]) == ("N", "N-m", "m")
    assert (f["max_force"], f["max_torque"]) == (580.0, 20.0)
    assert (f["tool_number"], f["description"]) == (1, "Bench fixture")
    assert f["unbiased_vector"] == [120, -85, 310, -42, 17, 3, 0, 0]
    assert f["bias_vector_string"] == [12, -8, 31, -4, 1, 0, 0, 0]
    assert f["big_rod_length"] == [12.5, 25.0, 137.125]
    assert len(f["calibration_matrix"]) == 6 and all(len(row) == 8 for row in f["calibration_matrix"])
    assert f["calibration_matrix"][0][:2] == [1.624, -0.182]
    assert f["axis_range"] == [580.0, 580.0, 580.0, 20.0, 20.0, 20.0]
    assert f["default_resolution"] == 12
    assert f["missing_values"] == ""


def test_show_text(tmp_path):
    r = run("calfile", "show", SAMPLE)
    assert r.returncode == 0, r
    assert "Serial number:         FT12345\n" in r.stdout
    assert "Time:                  2024-06-03 14:30\n" in r.stdout
    assert "Calibration matrix (rows FX..TZ, columns gauges 0..7):\n" in r.stdout
    assert r.stdout.splitlines()[-1].split() == ["TZ", "0.074", "-0.129", "0.101", "-0.058",
                                                 "0.083", "1.615", "0", "0"]


def test_copy_writes_the_current_format_with_the_same_values(tmp_path):
    out = tmp_path / "copy.dat"
    r = run("calfile", "copy", SAMPLE, str(out))
    assert (r.returncode, r.stdout, r.stderr) == (0, "", f"brellix: wrote {out}\n"), r
    assert run("--json", "calfile", "show", str(out)).stdout == run("--json", "calfile", "show", SAMPLE).stdout
    # Written by the library's writer: the line ends of the format.
    assert b"\r\n" in out.read_bytes()


def test_copy_onto_itself_keeps_the_file_whole(tmp_path):
    work = tmp_path / "work.dat"
    work.write_bytes((DATA / "FT12345.dat").read_bytes())
    assert run("calfile", "copy", str(work), str(work)).returncode == 0
    assert run("--json", "calfile", "show", str(work)).stdout == run("--json", "calfile", "show", SAMPLE).stdout


@pytest.mark.parametrize("args, status, message", [
    (("calfile", "show", "{tmp}/missing.dat"), 1, "brellix: error 53: File not found"),
    (("calfile", "show", "/no/such/dir/file.dat"), 1, "brellix: error 76: Path not found"),
    (("calfile", "copy", SAMPLE, "/no/such/dir/out.dat"), 1, "brellix: error 76: Path not found"),
    (("calfile", "show"), 2, "brellix: FILE is required"),
    (("calfile",), 2, "brellix: A subcommand is required"),
])
def test_errors(tmp_path, args, status, message):
    r = run(*[a.format(tmp=tmp_path) for a in args])
    assert r.returncode == status, r
    assert r.stderr.startswith(message), r
