# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Wrong input on the command line: refused with exit status 2 and a message that names what is
wrong, before anything opens; and output that cannot be written ends the command with exit
status 1 and the system's reason."""

import re

import pytest

from conftest import chain, run, sent_lines

NAN_DURATION = "--duration: 'nan' is not a number of seconds above 0"

# Arguments after --port and --trace, and a text the message holds.
BAD = [
    (("stream", "--duration", "nan"), NAN_DURATION),
    (("stream", "--duration", "-1"), "--duration: '-1' is not a number of seconds above 0"),
    (("stream", "--count", "99999999999999999999"),
     "--count: '99999999999999999999' is not a whole number from 1 to 1000000000"),
    (("stream", "--count", "2.5"), "--count: '2.5' is not a whole number"),
    (("--timeout", "nan", "info"), "--timeout: 'nan' is not a number of seconds from 0.001 to 3600"),
    (("--timeout", "inf", "info"), "--timeout: 'inf' is not a number of seconds"),
    (("--timeout", "0.0001", "info"), "--timeout: '0.0001' is not a number of seconds from 0.001"),
    (("read", "-n", "abc"), "-n: 'abc' is not a whole number from 1 to 1000000"),
    (("read", "-nabc"), "-n: 'abc' is not a whole number from 1 to 1000000"),
    (("read", "--count", "abc"), "--count: 'abc' is not a whole number from 1 to 1000000"),
    (("read", "--count=1e3"), "--count: '1e3' is not a whole number"),
    (("watch", "--scale", "nan"), "--scale: 'nan' is not a number above 0"),
    (("watch", "--duration", "inf"), "--duration: 'inf' is not a number of seconds above 0"),
    (("frame", "select", "99999"), "N: '99999' is not a whole number from -32768 to 32767"),
    (("frame", "delete", "x"), "N: 'x' is not a whole number from -32768 to 32767"),
    (("set", "data-mode", "foo"), "data-mode takes ascii|binary, not 'foo'"),
    (("set", "data-mode", "5"), "data-mode takes ascii|binary, not '5'"),
    (("set", "data-type", "X"), "data-type takes H|D|R, not 'X'"),
    (("set", "data-type", "-1"), "data-type takes H|D|R, not '-1'"),
    (("set", "axes", "FX,FQ"), "'FQ' is no axis"),
    (("set", "axes", "FXFY"), "'FXFY' is no axis"),
    (("set", "axes", ""), "axes takes axis names from FX,FY,FZ,TX,TY,TZ,FR,TR split by commas"),
    (("set", "sample-frequency", "1e3"), "sample-frequency takes a whole number from -32768"),
    (("send", "+"), "LINE is required (a standalone + separates commands; a + meant as an "
                    "argument goes after --"),
    # A mistake in a later command of a chain: the earlier ones do not run either.
    (chain(("bias",), ("read", "-n", "abc")), "-n: 'abc' is not a whole number"),
    (chain(("bias",), ("stream", "--duration", "nan")), NAN_DURATION),
    (chain(("bias",), ()), "no command given in part 2 of the chain"),
    (chain(("bias",), ("--yes", "read"), ("--no", "info")), "--yes excludes --no"),
    (chain(("bias",), ("--timeout", "1", "read"), ("--timeout", "2", "read")),
     "--timeout is given twice with different values"),
]


@pytest.mark.parametrize("args, message", BAD, ids=[" ".join(a) for a, _ in BAD])
def test_bad_input_is_refused_before_anything_is_sent(sim, tmp_path, args, message):
    trace = tmp_path / "trace.log"
    r = run("--port", sim.port, "--trace", str(trace), *args)
    assert r.returncode == 2, r
    assert r.stderr.startswith("brellix: ") and message in r.stderr, r
    assert r.stdout == ""
    # The trace opens first of all, before the port: no trace, nothing opened, nothing sent.
    assert not trace.exists() or sent_lines(trace) == []
    # Ranges read as numbers a person can read.
    assert not re.search(r"\d{21}", r.stderr), r


def test_an_empty_trace_name_is_refused_before_the_port_opens(sim):
    # No trace to look at here: the setting the run would have made shows that nothing was sent.
    r = run("--port", sim.port, "--no-reset", "--trace", "", "set", "sample-frequency", "250")
    assert r.returncode == 2, r
    assert "--trace: needs a file name, or - for standard error" in r.stderr
    r = run("--port", sim.port, "--no-reset", "get", "sample-frequency")
    assert (r.returncode, r.stdout) == (0, "100\n"), r


FULL = "error 57: Writing standard output failed: No space left on device"


@pytest.mark.parametrize("args", [
    ("read", "-n", "3"),
    ("--json", "read"),
    ("--json", "stream", "--count", "3"),
    ("stream", "--count", "3", "--csv", "-"),
    ("get",),
    ("reset",),
    ("--json", "info"),
], ids=" ".join)
def test_standard_output_on_a_full_disk(sim, args):
    with open("/dev/full", "wb") as full:
        r = run("--port", sim.port, *args, stdout=full)
    assert r.returncode == 1, r
    assert FULL in r.stderr, r
    # Nothing claims records that did not reach their reader.
    assert "stream:" not in r.stderr
    # A stream was stopped on the way out: the controller is idle for the next command.
    after = run("--port", sim.port, "--no-reset", "send", "SF")
    assert after.returncode == 0 and "<ACK>100" in after.stdout, after


def test_a_recording_on_a_full_disk(sim):
    r = run("--port", sim.port, "stream", "--count", "3", "--csv", "/dev/full")
    assert r.returncode == 1, r
    assert "brellix: error 57: Writing /dev/full failed: No space left on device" in r.stderr
    assert "stream:" not in r.stderr


def test_a_trace_on_a_full_disk(sim):
    r = run("--port", sim.port, "--trace", "/dev/full", "read")
    assert r.returncode == 1, r
    assert r.stderr == ("brellix: error 57: Writing the trace /dev/full failed: No space left on "
                        "device\n"), r
    assert r.stdout == ""


def test_a_failed_write_ends_the_chain(sim, tmp_path):
    trace = tmp_path / "trace.log"
    with open("/dev/full", "wb") as full:
        r = run("--port", sim.port, "--trace", str(trace), *chain(("read",), ("bias",)),
                stdout=full)
    assert r.returncode == 1, r
    assert FULL in r.stderr
    assert "stopped at command 1 of 2 (read); the commands after it did not run" in r.stderr
    assert "SB<CR>" not in sent_lines(trace)

