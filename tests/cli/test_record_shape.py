# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Records of another shape than the one the command assumes fail with error 2485 instead of
being printed as readings; records of the assumed shape print as they always did."""

import pytest

from conftest import run

SHAPE_ERROR = ("brellix: error 0x800409B5: The data record does not match the data format this "
               "object assumes (")


# The lines a controller's bytes may come over: whole (a pseudo-terminal), one byte at a time
# (a UART), in packets (a USB adapter, 1 ms and 16 ms latency timers), slowly.
LINES = ["whole", "uart", "usb:1", "usb:16", "slow:0.5"]


@pytest.mark.parametrize("line", LINES)
@pytest.mark.parametrize("command", [("read", "-n", "30"), ("stream", "--count", "3")])
@pytest.mark.parametrize("mode", ["binary", "ascii"])
def test_a_16_bit_controller_without_a_restart_gives_its_values_or_the_format_error(
        simulator, line, command, mode):
    # Wide fields read as narrow ones gave values such as "3 -16129 -1440 25 0 2000" for the true
    # "960 -1440 6400 2000 -800 320" on a line that delivers a record in pieces.
    sim = simulator("--loaded", "--no-delays", "--line", line)
    r = run("--port", sim.port, "--no-reset", "set", "data-mode", mode, "+", *command)
    records = [line.split() for line in r.stdout.splitlines()[1:]]
    true = ["0", "960", "-1440", "6400", "2000", "-800", "320"]
    assert all(fields[-7:] == true for fields in records), (line, r)
    if r.returncode != 0:
        assert SHAPE_ERROR in r.stderr, r


@pytest.mark.parametrize("line", LINES)
def test_records_of_the_right_shape_read_on_every_line(simulator, line):
    sim = simulator("--line", line)
    for args in (("--no-reset", "read", "-n", "5"), ("read", "-n", "30"),
                 ("set", "data-mode", "binary", "+", "read", "-n", "30")):
        r = run("--port", sim.port, *args)
        assert r.returncode == 0, (args, r)
        rows = [row.split() for row in r.stdout.splitlines()[1:]]
        assert rows and all(row == ["0", "60", "-90", "400", "125", "-50", "20"] for row in rows), r


@pytest.mark.parametrize("sim_options, setting, command, received", [
    # A 16-bit controller: without the restart its wide fields are taken for narrow ones.
    (("--loaded",), None, ("read",), "a record of 6 fields 8 characters wide"),
    (("--loaded",), None, ("stream", "--count", "3"), "6 fields 8 characters wide"),
    # Fewer axes than the power-on format that a command without the restart assumes.
    ((), ("axes", "FX,FZ"), ("read",), "a record of 2 fields 6 characters wide"),
    ((), ("axes", "FX,FZ"), ("stream", "--count", "3"), "2 fields 6 characters wide"),
    # Binary records where ASCII ones are assumed.
    ((), ("data-mode", "binary"), ("read",), "13 characters"),
])
def test_a_record_of_another_shape_is_refused(simulator, sim_options, setting, command, received):
    sim = simulator(*sim_options)
    if setting:
        r = run("--port", sim.port, "set", *setting)
        assert r.returncode == 0, r
    r = run("--port", sim.port, "--no-reset", *command)
    assert r.returncode == 1, r
    assert r.stderr.startswith(SHAPE_ERROR), r
    assert "Without a restart the object knows neither the controller's data format nor its " \
           "firmware generation" in r.stderr, r
    assert received in r.stderr, r
    # No reading is printed; a stream prints at most its header.
    assert not any(line.strip().startswith("0") for line in r.stdout.splitlines()), r


@pytest.mark.parametrize("sim_options, args, values", [
    (("--loaded",), ("read",), ["960", "-1440", "6400", "2000", "-800", "320"]),
    ((), ("--no-reset", "read"), ["60", "-90", "400", "125", "-50", "20"]),
    (("--firmware", "5.20"), ("--no-reset", "read"), ["60", "-90", "400", "125", "-50", "20"]),
])
def test_a_record_of_the_assumed_shape_reads_as_before(simulator, sim_options, args, values):
    sim = simulator(*sim_options)
    r = run("--port", sim.port, *args)
    assert r.returncode == 0, r
    lines = r.stdout.splitlines()
    assert lines[1].split() == ["0"] + values, r
