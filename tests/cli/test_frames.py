# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""frame, memory, reset and erase-monitors against the simulated controller."""

import json

import pytest

from conftest import run, sent_lines


def test_frame_show(sim):
    r = run("--port", sim.port, "--json", "frame", "show")
    assert r.returncode == 0, r
    assert json.loads(r.stdout) == {"active_frame": 0, "frame_name": "BASE", "transform": {
        "x": 0.0, "y": 0.0, "z": 0.0, "rx": 0.0, "ry": 0.0, "rz": 0.0, "distance_units": "m",
        "angle_units": "degrees"}}
    r = run("--port", sim.port, "frame", "show")
    assert r.stdout == ("Active frame:  0\nFrame name:    BASE\n"
                        "Translation:   0.0000, 0.0000, 0.0000 m\n"
                        "Rotation:      0.0, 0.0, 0.0 degrees\n")
    # Without the restart the units are not known: the frame alone, and a note why.
    r = run("--port", sim.port, "--no-reset", "--json", "frame", "show")
    assert json.loads(r.stdout) == {"active_frame": 0, "frame_name": "BASE", "transform": None}
    assert "the transform is shown after a restart only" in r.stderr


def test_frame_select_and_delete(sim, tmp_path):
    # A second frame, made with the controller's own command and kept over restarts.
    r = run("--port", sim.port, "terminal", input="TC 2,TOOL,0,0,100,0,0,0\nRS\n")
    assert r.returncode == 0, r
    r = run("--port", sim.port, "frame", "select", "2")
    assert (r.returncode, r.stderr) == (0, "brellix: tool frame 2 selected; it lasts until the "
                                           "controller restarts, unless memory store keeps "
                                           "it\n"), r
    r = run("--port", sim.port, "--no-reset", "--json", "frame", "show")
    assert json.loads(r.stdout) == {"active_frame": 2, "frame_name": "TOOL", "transform": None}
    # Deleting the active frame makes the base frame active again, and the deletion is stored.
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "frame", "delete", "2")
    assert (r.returncode, r.stderr) == (0, "brellix: tool frame 2 deleted and the run-time memory "
                                           "stored: it stays deleted after a restart\n"), r
    assert sent_lines(trace) == ["TD2<CR>", "RS<CR>"]
    r = run("--port", sim.port, "--no-reset", "--json", "frame", "show")
    assert json.loads(r.stdout)["active_frame"] == 0
    # As the message says: after a restart the frame is still gone.
    r = run("--port", sim.port, "frame", "select", "2")
    assert r.returncode == 1 and "0x80040A0E" in r.stderr, r  # the controller's code 104


def test_frame_errors_of_the_controller_and_of_the_command_line(sim):
    r = run("--port", sim.port, "--no-reset", "frame", "delete", "0")
    assert r.returncode == 1, r
    assert r.stderr.startswith("brellix: error 0x80040A0C: ")  # the controller's code 102
    assert "The base frame cannot be deleted" in r.stderr
    for args in (("frame",), ("frame", "select"), ("frame", "select", "two"), ("frame", "undo")):
        r = run("--port", sim.port, *args)
        assert r.returncode == 2, (args, r)


def test_memory_store_keeps_a_setting_over_a_restart(sim, tmp_path):
    r = run("--port", sim.port, "set", "sample-frequency", "300")
    assert (r.returncode, r.stderr) == (0, "brellix: sample-frequency set to 300; it lasts until "
                                           "the controller restarts, unless memory store keeps "
                                           "it\n"), r
    # A restart loads the permanent memory: the setting is gone...
    assert run("--port", sim.port, "get", "sample-frequency").stdout == "100\n"
    # ...unless it was stored.
    assert run("--port", sim.port, "set", "sample-frequency", "300").returncode == 0
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "memory", "store")
    assert (r.returncode, r.stderr) == (
        0, "brellix: run-time memory stored: what it holds lasts over restarts\n"), r
    assert sent_lines(trace) == ["RS<CR>"]
    assert run("--port", sim.port, "get", "sample-frequency").stdout == "300\n"


def test_memory_load_brings_back_the_permanent_memory(sim, tmp_path):
    assert run("--port", sim.port, "set", "filter-clock", "5").returncode == 0
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), "memory", "load")
    assert (r.returncode, r.stderr) == (0, "brellix: permanent memory loaded\n"), r
    assert sent_lines(trace) == ["RL<CR>"]
    assert run("--port", sim.port, "--no-reset", "get", "filter-clock").stdout == "2\n"


def test_reset_prints_the_banner_once(sim, tmp_path):
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--trace", str(trace), "reset")
    assert r.returncode == 0, r
    assert "Force/Torque Sensor Controller\nVersion 6.01\n" in r.stdout
    assert "\r" not in r.stdout
    # The command is the reset: opening the port does not run another one first.
    assert sent_lines(trace).count("<CTRL-W>") == 1
    r = run("--port", sim.port, "--json", "reset")
    out = json.loads(r.stdout)
    assert out["firmware_version"] == pytest.approx(6.01)
    assert "Version 6.01\r\n" in out["banner"]


def test_reset_of_a_silent_controller(simulator):
    sim = simulator("--off")
    r = run("--port", sim.port, "--timeout", "0.1", "reset")
    assert r.returncode == 1, r
    assert r.stderr == "brellix: error 0x800409AD: Controller is off or is not responding\n"


def test_erase_monitors_answers_the_controllers_question(simulator, tmp_path):
    sim = simulator("--monitor", "fz>400000")
    trace = tmp_path / "t.log"
    r = run("--port", sim.port, "--trace", str(trace), "erase-monitors")
    assert (r.returncode, r.stderr) == (0, "brellix: monitor conditions erased; it lasts until "
                                           "the controller restarts, unless memory store keeps "
                                           "it\n"), r
    assert sent_lines(trace)[-2:] == ["MD*<CR>", "Y<CR>"]
