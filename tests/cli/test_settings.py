# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""get and set: every setting by its readable name."""

import json

import pytest

from conftest import chain, run, sent_lines

NAMES = ["data-mode", "data-type", "checksum", "analog", "fast-level", "line-feeds", "axes",
         "temp-comp", "collect-peaks", "monitoring", "sample-frequency", "averaging",
         "filter-clock", "startup-buffer", "active-frame"]
POWER_ON = {
    "data-mode": "ascii", "data-type": "R", "checksum": "off", "analog": "off", "fast-level": 0,
    "line-feeds": "on", "axes": "FX,FY,FZ,TX,TY,TZ", "temp-comp": "off", "collect-peaks": "off",
    "monitoring": "off", "sample-frequency": 100, "averaging": 0, "filter-clock": 2,
    "startup-buffer": "", "active-frame": 0,
}


def test_get_all_as_json_uses_the_names_and_values_of_set(sim):
    r = run("--port", sim.port, "--json", "get")
    assert r.returncode == 0, r
    settings = json.loads(r.stdout)
    assert list(settings) == NAMES
    assert settings == POWER_ON


def test_what_get_prints_as_json_set_takes_back(sim):
    changed = [("data-type", "D"), ("axes", "fz,fx"), ("checksum", "on"), ("temp-comp", "on"),
               ("sample-frequency", "250"), ("averaging", "4"), ("startup-buffer", "SF250")]
    r = run("--port", sim.port, "--json", *chain(*[("set", n, v) for n, v in changed], ("get",)))
    assert r.returncode == 0, r
    before = json.loads(r.stdout)
    assert before["axes"] == "FX,FZ" and before["data-type"] == "D"
    # Every value fed back to set, after a restart that brought the power-on values back, gives
    # the same settings again.
    back = [("set", name, str(value)) for name, value in before.items()]
    r = run("--port", sim.port, "--json", *chain(*back, ("get",)))
    assert r.returncode == 0, r
    assert json.loads(r.stdout) == before


def test_get_all_as_text_lists_every_name(sim):
    r = run("--port", sim.port, "get")
    assert r.returncode == 0, r
    assert [line.split(":")[0] for line in r.stdout.splitlines()] == NAMES
    assert "data-mode:         ascii" in r.stdout
    assert "axes:              FX,FY,FZ,TX,TY,TZ" in r.stdout


def test_one_name_prints_the_bare_value(sim):
    r = run("--port", sim.port, "get", "sample-frequency")
    assert (r.returncode, r.stdout) == (0, "100\n"), r


# name, value given to set, what get shows afterwards, the line set sends.
CASES = [
    ("sample-frequency", "250", "250", "SF250"),
    ("averaging", "4", "4", "SA4"),
    ("filter-clock", "3", "3", "FC3"),
    ("temp-comp", "on", "on", "ST1"),
    ("collect-peaks", "yes", "on", "SP1"),
    ("analog", "1", "on", "CA1"),
    ("fast-level", "2", "2", "CF2"),
    ("line-feeds", "off", "off", "CL0"),
    ("startup-buffer", "SB;SF200", "SB;SF200", 'ZC0,"SB;SF200"'),
    ("active-frame", "0", "0", None),  # the frame already active: nothing to send
]


@pytest.mark.parametrize("name, value, shown, line", CASES, ids=[c[0] for c in CASES])
def test_set_sends_the_setting_and_nothing_else(sim, tmp_path, name, value, shown, line):
    trace = tmp_path / "set.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "set", name, value)
    assert (r.returncode, r.stdout) == (0, ""), r
    sent = sent_lines(trace)
    assert sent == ([line + "<CR>"] if line else [])
    r = run("--port", sim.port, "--no-reset", "get", name)
    assert (r.returncode, r.stdout) == (0, shown + "\n"), r


def test_data_format_settings_change_how_records_are_read(sim):
    # Within one run the Controller knows what it sent; the next restart brings the power-on
    # format back.
    r = run("--port", sim.port, "--no-reset", "set", "axes", "FX,FZ")
    assert r.returncode == 0, r
    r = run("--port", sim.port, "--json", "get", "axes", "data-mode", "data-type")
    assert json.loads(r.stdout) == {"axes": "FX,FY,FZ,TX,TY,TZ", "data-mode": "ascii",
                                    "data-type": "R"}


@pytest.mark.parametrize("args, message", [
    (("set", "sample-frequency", "fast"), "sample-frequency takes a whole number"),
    (("set", "sample-frequency", "40000"), "from -32768 to 32767"),
    (("set", "temp-comp", "maybe"), "temp-comp takes on or off"),
    (("set", "colour", "red"), "no setting named 'colour'"),
    (("get", "sample-frequency", "colour"), "no setting named 'colour'"),
    (("set", "sample-frequency"), "VALUE is required"),
])
def test_usage_errors_exit_2_before_anything_is_sent(sim, tmp_path, args, message):
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--trace", str(trace), *args)
    assert r.returncode == 2, r
    assert message in r.stderr
    assert r.stdout == ""
    assert not trace.exists() or sent_lines(trace) == []


@pytest.mark.parametrize("name, value, number, text", [
    ("startup-buffer", 'SB "x"', "0x800409AC", "A start-up buffer cannot hold a double quote"),
])
def test_values_the_library_refuses_exit_1_with_its_error(sim, name, value, number, text):
    r = run("--port", sim.port, "--no-reset", "set", name, value)
    assert r.returncode == 1, r
    assert r.stderr.startswith(f"brellix: error {number}: {text}")


@pytest.mark.parametrize("given", ["fx fy fz", "FX,FY,FZ", "fx, fy ,fz", "FZ FY FX"])
def test_axes_take_commas_or_spaces_as_the_library_does(sim, given):
    r = run("--port", sim.port, *chain(("set", "axes", given), ("get", "axes")))
    assert r.returncode == 0, r
    assert r.stdout == "FX,FY,FZ\n", r
    assert ("brellix: axes set to %s; it lasts until the controller restarts (the start-up buffer "
            "can set it at each restart)\n" % given) in r.stderr, r
