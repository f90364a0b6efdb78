# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The command's frame: help, exit statuses, errors, ports, the trace, the unlock code, the
questions, and the transports."""

import json
import os
import re
import time

import pytest

from conftest import BRELLIX, DATA, NOT_RESPONDING, _environment, run, sent_lines

COMMANDS = ["ports", "info", "read", "bias", "unbias", "delete-biases", "peaks", "stream",
            "watch", "get", "set", "frame", "memory", "reset", "erase-monitors", "calfile",
            "send", "terminal", "flash"]


def test_help_answers_every_question():
    r = run("--help")
    assert r.returncode == 0, r
    for command in COMMANDS:
        assert re.search(r"^  " + command + r"\s", r.stdout, re.M), command
    for text in ["--port", "--options", "--no-reset", "--timeout", "--yes", "--no",
                 "--repair-file", "--unlock-code", "--trace", "--json",
                 "tcp://HOST:PORT", "sim:", "nvram-corrupt", "sample-frequency",
                 "startup-buffer", "Exit status", "memory store"]:
        assert text in r.stdout, text
    for command in ["read", "stream", "frame", "calfile", "set"]:
        sub = run(command, "--help")
        assert sub.returncode == 0 and "Usage:" in sub.stdout, (command, sub)
    assert "--units" in run("read", "--help").stdout


def test_version():
    r = run("--version")
    assert r.returncode == 0 and re.fullmatch(r"\d+\.\d+\.\d+\n", r.stdout), r


@pytest.mark.parametrize("args, message", [
    ((), "no command given"),
    (("--json",), "no command given"),
    (("fly",), "not expected: fly"),
    (("--port",), "--port"),
    (("--timeout", "-1", "info"), "--timeout"),
    (("--yes", "--no", "info"), "excludes"),
    (("read", "-n", "0"), "-n: '0' is not a whole number from 1 to 1000000"),
    (("read", "--units", "furlongs"), "--units"),
    (("--repair-file", "/no/such.dat", "info"), "--repair-file"),
    # One name for each --port: the word after it is the command, or something unexpected.
    (("--port", "sim:", "raed"), "not expected: raed"),
    (("--port", "sim:", "sim:noise=5", "stream"), "not expected: sim:noise=5"),
])
def test_usage_errors_exit_2(args, message):
    r = run(*args)
    assert r.returncode == 2, r
    assert r.stderr.startswith("brellix: ") and message in r.stderr, r
    assert r.stdout == ""


@pytest.mark.parametrize("args", [
    ("info",),
    ("read", "--units", "cal"),
    ("stream", "--count", "2", "--units", "cal"),
    ("frame", "select", "1"),
])
def test_calibration_information_without_a_restart_is_refused_clearly(sim, tmp_path, args):
    # Without the restart the firmware generation is unknown, and the information would be
    # looked for in the wrong place and reported missing.
    trace = tmp_path / "trace.txt"
    r = run("--port", sim.port, "--no-reset", "--trace", str(trace), *args)
    assert r.returncode == 2, r
    assert "run it without --no-reset" in r.stderr, r
    assert r.stdout == ""
    assert sent_lines(trace) == []


def test_a_command_that_needs_a_port_says_so():
    r = run("info")
    assert r.returncode == 2, r
    assert r.stderr.startswith("brellix: no port given: use --port NAME")


def test_the_port_may_come_from_the_environment(sim):
    env = _environment()
    env["BRELLIX_PORT"] = sim.port
    r = run("--no-reset", "get", "sample-frequency", env=env)
    assert (r.returncode, r.stdout) == (0, "100\n"), r


@pytest.mark.parametrize("port, options, message", [
    ("/dev/brellix-no-such-port", "", "brellix: error 0x800409A6: Open Failed on /dev/brellix-no-such-port. There is no such device.\n"),
    ("tcp://127.0.0.1:1", "", "brellix: error 0x800409A6: Open Failed on tcp://127.0.0.1:1. Connection refused by 127.0.0.1:1: no server listens there.\n"),
])
def test_a_port_that_does_not_open(port, options, message):
    r = run("--port", port, "info")
    assert (r.returncode, r.stderr) == (1, message), r


def test_bad_line_settings_fail_the_open(sim):
    r = run("--port", sim.port, "--options", "9600,x,8,1", "info")
    assert r.returncode == 1, r
    assert r.stderr.startswith(f"brellix: error 0x800409A6: Open Failed on {sim.port}. "), r
    assert 'the parity "x" is not n, e, o, m or s' in r.stderr, r


def test_a_silent_controller_and_the_timeout(simulator):
    sim = simulator("--off")
    r = run("--port", sim.port, "--no-reset", "read")
    assert (r.returncode, r.stderr) == (1, NOT_RESPONDING + "\n"), r
    timings = {}
    for timeout in ("0.05", "1.0"):
        start = time.monotonic()
        r = run("--port", sim.port, "--no-reset", "--timeout", timeout, "send", "SF")
        timings[timeout] = time.monotonic() - start
        assert (r.returncode, r.stderr) == (1, NOT_RESPONDING + "\n"), r
    # The same run but for the time-out: the difference is the time-out's.
    assert timings["1.0"] >= 1.0
    assert timings["1.0"] - timings["0.05"] >= 0.7


def test_ports_lists_the_machines_serial_ports():
    r = run("--json", "ports")
    assert r.returncode == 0, r
    ports = json.loads(r.stdout)
    assert isinstance(ports, list)
    for port in ports:
        assert list(port) == ["name", "description", "transport", "usb_vendor_id",
                              "usb_product_id", "serial_number"]
    text = run("ports")
    assert text.returncode == 0
    assert len(text.stdout.splitlines()) == len(ports)
    if not ports:
        assert "no serial ports found" in text.stderr


def test_trace_shows_the_conversation_and_masks_the_unlock_code(simulator, tmp_path):
    sim = simulator("--loaded")
    trace = tmp_path / "line.log"
    r = run("--port", sim.port, "--trace", str(trace), "info")
    assert r.returncode == 0, r
    text = trace.read_text(encoding="latin-1")
    assert text.startswith("# brellix trace, started ")
    assert re.search(r"^\s+\d+\.\d{6} -- open " + re.escape(sim.port) + " -> opened$", text, re.M)
    assert re.search(r"^\s+\d+\.\d{6} -> <CTRL-W>$", text, re.M)
    assert re.search(r"^\s+\d+\.\d{6} <- Version 6.01<CR><LF>$", text, re.M)
    assert re.search(r"-> \*{10}<CR>$", text, re.M)  # the unlock code, sent...
    assert re.search(r"<- \*{10}<CR><LF>$", text, re.M)  # ...and echoed
    assert "KVM3158926" not in text.upper()
    times = [float(line.split()[0]) for line in text.splitlines()[1:]]
    assert times == sorted(times)


def test_trace_to_standard_error(sim):
    r = run("--port", sim.port, "--no-reset", "--trace", "-", "send", "SF")
    assert r.returncode == 0, r
    assert " -> SF<CR>" in r.stderr and " <- <ACK>100<CR><LF>" in r.stderr
    assert r.stdout.startswith("SF<CR><LF>")


def test_another_unlock_code_is_sent_and_masked(simulator, tmp_path):
    sim = simulator("--loaded", "--unlock", "ABCDEFGHIJ")
    trace = tmp_path / "line.log"
    r = run("--port", sim.port, "--unlock-code", "ABCDEFGHIJ", "--trace", str(trace), "info")
    assert r.returncode == 0, r
    assert "ABCDEFGHIJ" not in trace.read_text().upper()
    # The factory code is not what this controller takes.
    r = run("--port", sim.port, "info")
    assert r.returncode == 1, r


def test_an_unlock_code_of_the_wrong_length_is_a_usage_error():
    r = run("--unlock-code", "SHORT", "calfile", "show", str(DATA / "FT12345.dat"))
    assert r.returncode == 2, r
    assert r.stderr == "brellix: --unlock-code: The unlock code must be 10 characters long, not 5\n"


def test_over_tcp(simulator):
    sim = simulator(tcp=True)
    r = run("--port", sim.port, "--json", "read", "--units", "cal")
    assert r.returncode == 0, r
    assert json.loads(r.stdout)["records"][0]["fz"] == pytest.approx(10.0)


def test_questions_without_a_terminal_are_answered_no(simulator):
    sim = simulator("--nvram-corrupt")
    r = run("--port", sim.port, "frame", "show")
    assert r.returncode == 0, r
    assert "NVRAM Corrupted: The controller's memory was corrupted." in r.stderr
    assert ("Choose Download Method: This controller supports a 16-bit matrix.  Would you like "
            "to download in 16-bit mode? -> No\n") in r.stderr
    assert "Download Calibration: no file given\n" in r.stderr
    # The frame lost its calibration information with the memory: its transform has no units.
    assert "the transform cannot be shown in units" in r.stderr
    assert r.stdout == "Active frame:  0\nFrame name:    BASE\n"


def test_yes_and_the_repair_file_answer_the_repair(simulator):
    # The controller refuses the download's first byte, so that the repair ends in seconds.
    sim = simulator("--nvram-corrupt", "--download-nak-byte", "1")
    cal = str(DATA / "FT12345.dat")
    r = run("--port", sim.port, "--yes", "--repair-file", cal, "frame", "show")
    assert "download in 16-bit mode? -> Yes\n" in r.stderr, r
    assert f"Download Calibration: {cal}\n" in r.stderr, r
    assert "Calibration Download: Error sending byte\n" in r.stderr, r
    # A transfer that failed stores nothing and is not verified.
    assert "Verification Failed" not in r.stderr, r


def test_microcode_repair_without_a_file(simulator):
    sim = simulator("--microcode-corrupt")
    r = run("--port", sim.port, "info")
    assert r.returncode == 1, r
    assert "Microcode Corrupt!: The microcode is corrupted." in r.stderr
    assert "Choose Microcode File: no file given\n" in r.stderr
    assert r.stderr.endswith("Quitting: You must download microcode\n"
                             "brellix: error 0x800409B2: Microcode is corrupt\n")


def test_questions_at_a_terminal_are_asked_there(simulator, terminal):
    sim = simulator("--nvram-corrupt")
    t = terminal("--port", sim.port, "frame", "show")
    screen = t.read_until("[y/N] ")
    assert "Choose Download Method: This controller supports a 16-bit matrix." in screen
    t.type("maybe\n")
    assert "Please answer yes or no" in t.read_until("Please answer")
    t.type("n\n")
    screen = t.read_until("file name or empty for none: ")
    assert "Download Calibration (Dat Files (*.dat) | *.dat)" in screen
    t.type(str(DATA / "missing.dat") + "\n")
    assert "No file " in t.read_until("No file ")
    t.type("\n")  # none after all: the reset goes on without a repair
    assert t.wait() == 0, t.output
    assert "Frame name:" in t.output.decode("latin-1")


def test_yes_at_a_terminal_asks_nothing(simulator, terminal):
    sim = simulator("--nvram-corrupt")
    t = terminal("--yes", "--port", sim.port, "frame", "show")
    assert t.wait() == 0
    out = t.output.decode("latin-1")
    assert "[y/N]" not in out and "[Y/n]" not in out
    assert "download in 16-bit mode? -> Yes" in out


def test_global_options_may_follow_the_command(sim):
    r = run("frame", "show", "--port", sim.port, "--no-reset", "--json")
    assert r.returncode == 0, r
    assert json.loads(r.stdout) == {"active_frame": 0, "frame_name": "BASE", "transform": None}


def test_a_trace_file_that_cannot_be_written(sim, tmp_path):
    r = run("--port", sim.port, "--trace", str(tmp_path / "no" / "trace.log"), "info")
    assert (r.returncode, r.stdout) == (1, ""), r
    assert r.stderr.startswith("brellix: error 75: Cannot write the trace file ")
