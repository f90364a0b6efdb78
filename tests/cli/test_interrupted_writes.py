# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Each long write of the command interrupted at several points, with SIGINT and with SIGKILL,
then the way back: after SIGINT the command the message names, after SIGKILL the one
docs/recovery.md gives. The simulated controller runs inside the command on the virtual clock
and is kept in a file between the runs (sim:state=FILE), so it is found as the interrupted run
left it; the signal comes at a chosen byte of what the command sends (sim:signal=...)."""

import json
import os
import re
import shlex
import time

import pytest

from conftest import DATA, microcode, run
from conftest import srecord as record

# The files a test writes its calibration and microcode into, and the values it checks.
SERIAL, FORCE_COUNTS, TORQUE_COUNTS = "FT7001", 175.3, 3250.7
SET_INFO = ["calibration", "set-info", "--force-units", "lbf", "--distance-units", "in",
            "--counts-per-force", "200.5", "--counts-per-torque", "4000.25", "--serial", "FT0042"]


def calibration_file(folder):
    """FT12345.dat with other counts and serial number, so that the controller's factory values
    tell a store that did not happen from one that did."""
    text = (DATA / "FT12345.dat").read_bytes()
    text = text.replace(b"Serial #:FT12345", b"Serial #:" + SERIAL.encode())
    text = text.replace(b"Counts per N = 40.0  Counts per N-m = 1000.0",
                        f"Counts per N = {FORCE_COUNTS}  Counts per N-m = {TORQUE_COUNTS}".encode())
    path = folder / "FT7001.dat"
    path.write_bytes(text)
    return str(path)


def microcode_file(folder):
    """Blocks 0500 to 0700 and the start block 0400, written in that order."""
    lines = [record(0, 0, b"fw")]
    lines += [record(1, a, bytes(range(32))) for a in range(0x4000, 0x4100, 32)]
    lines += [record(1, 0x5FF0, bytes(32)), record(2, 0x7800, bytes(16)), record(9, 0x4000, b"")]
    return microcode(folder / "fw.mot", lines)


class Bench:
    """One simulated controller kept in a file, and the files of a test."""

    def __init__(self, folder, firmware):
        self.folder = folder
        self.state = folder / "controller.state"
        self.firmware = firmware
        self.cal = calibration_file(folder)
        self.mot = microcode_file(folder)
        self.logs = folder / "logs"
        self.logs.mkdir()

    def port(self, *extra):
        options = ([f"firmware={self.firmware}"] if not self.state.exists() else []) + list(extra)
        return "sim:" + ",".join([f"state={self.state}"] + options)

    def run(self, *args, port=None):
        return run("--port", port or self.port(), "--virtual-clock", *args)

    def words(self, words):
        return [w.format(cal=self.cal, mot=self.mot, logs=self.logs) for w in words]

    def values(self):
        r = self.run("--json", "calibration", "show")
        assert r.returncode == 0, r
        return json.loads(r.stdout)

    def at_command_lines(self):
        """Neither in its memory editor nor in download mode: a command line gets its reply."""
        r = self.run("--no-reset", "send", "TF")
        return r.returncode == 0 and "<ACK>" in r.stdout


# id, firmware, the command's words, where the signal comes (after the occurrence-th line that
# begins so, at that many bytes of the command's after it), and whether the command, a short
# one, goes on to its end.
STORE = ["calibration", "store", "{cal}"]
DOWNLOAD = ["calibration", "download", "{cal}"]
VERIFY = ["calibration", "verify", "{cal}"]
FLASH = ["flash", "{mot}", "--yes", "--log-dir", "{logs}"]
CASES = [
    # The restart reads the record through the memory editor first ("EDDCE8"); the store writes
    # it second, five of its bytes for each of the record's.
    ("store 5.20 at its first byte", "5.20", STORE, ("EDDCE8", 2, 5), False),
    ("store 5.20 in the serial number", "5.20", STORE, ("EDDCE8", 2, 90), False),
    ("store 5.20 before the checksum", "5.20", STORE, ("EDDCE8", 2, 178), False),
    ("set-info 5.20", "5.20", SET_INFO, ("EDDCE8", 2, 40), False),
    ("store 6.01, its one line", "6.01", STORE, ("DX FC", 1, 0), True),
    ("store 6.01, during the restart before it", "6.01", STORE, ("CDA", 1, 0), False),
    ("download 6.01 in the matrix", "6.01", DOWNLOAD, ("DT", 1, 101), False),
    ("download 5.20 in the matrix", "5.20", DOWNLOAD, ("DT", 1, 9), False),
    ("download 6.01 in its settings", "6.01", DOWNLOAD, ("DSfs", 1, 0), False),
    ("download 5.20 in its store", "5.20", DOWNLOAD, ("EDDCE8", 2, 60), False),
    # "dgn,8" of the settings comes before the verification's "dg", the restart's "DS" before
    # the verification's.
    ("download 6.01 in its verification", "6.01", DOWNLOAD, ("dg", 2, 0), False),
    ("verify after its first dump", "6.01", VERIFY, ("DS", 2, 0), False),
    ("flash between two blocks", "6.01", FLASH, ("FR05", 1, 0), False),
    ("flash in a block", "6.01", FLASH, ("FR05", 1, 4000), False),
]
IDS = [c[0] for c in CASES]

# After SIGKILL: the command docs/recovery.md gives for each long write.
AFTER_KILL = {"store": STORE, "set-info": SET_INFO, "download": DOWNLOAD, "verify": VERIFY,
              "flash": ["--repair-file", "{mot}", "--yes", "reset", "--log-dir", "{logs}"]}


def kind(words):
    return words[1] if words[0] == "calibration" else words[0]


def signal_port(bench, name, after, occurrence, at):
    return bench.port(f"signal={name}", f"signal-after={after}",
                      f"signal-occurrence={occurrence}", f"signal-at={at}")


def named_command(message, port_given, port_plain):
    """The command between backquotes in the message, run on the port without the signal."""
    found = re.search(r"`(brellix [^`]*)`", message)
    assert found, message
    words = shlex.split(found.group(1))
    assert words[:3] == ["brellix", "--port", port_given], words
    return ["--port", port_plain] + words[3:]


def expect_sound(bench, words):
    """The controller holds what the write, run to its end, gives it."""
    what = kind(words)
    if what == "flash":
        r = bench.run("info")
        assert r.returncode == 0 and "Firmware version:   6.01" in r.stdout, r
        return
    values = bench.values()
    if what == "set-info":
        assert (values["force_units"], values["distance_units"]) == ("lbf", "in"), values
        assert (values["counts_per_force"], values["counts_per_torque"]) == (200.5, 4000.25)
        return
    assert values["counts_per_force"] == FORCE_COUNTS, values
    assert values["counts_per_torque"] == TORQUE_COUNTS, values
    # Older controllers keep the serial number in the record; newer ones the one a download set.
    if bench.firmware == "5.20" or what != "store":
        assert values["serial_number"] in (SERIAL, SERIAL[2:]), values
    if what in ("download", "verify"):
        r = bench.run("calibration", "verify", bench.cal)
        assert r.returncode == 0, r


def prepare(bench, words):
    """A verification needs the file's calibration in the controller first."""
    if kind(words) == "verify":
        r = bench.run(*bench.words(DOWNLOAD))
        assert r.returncode == 0, r


@pytest.mark.parametrize("name, firmware, words, point, finishes", CASES, ids=IDS)
def test_an_interrupt_stops_where_the_controller_is_sound_and_names_the_way_back(
        tmp_path, name, firmware, words, point, finishes):
    bench = Bench(tmp_path, firmware)
    prepare(bench, words)
    given = signal_port(bench, "INT", *point)
    r = bench.run(*bench.words(words), port=given)
    assert r.returncode == 130, r
    last = r.stderr.splitlines()[-1]
    if kind(words) == "flash":
        # Stopped after a whole block, the log of what it did in place, nothing beside it.
        log = (bench.logs / "uploadLog.txt").read_bytes().decode("latin-1")
        assert "\rWrote:\r\nFW0500" in log and "FR05,00,1000" in log, log[:200]
        assert "FW0700" not in log, "the update went on"
        assert sorted(os.listdir(bench.logs)) == ["uploadLog.txt"]
        assert " blocks (the last one written: " in last, r
    else:
        assert bench.at_command_lines(), "left in the memory editor or in download mode"
    if finishes:
        assert last == "brellix: interrupted, after the command had ended", r
    else:
        if kind(words) == "verify":
            assert last.startswith("brellix: the verification was stopped; it only reads"), r
        else:
            assert last.startswith("brellix: interrupted: "), r
        back = run(*named_command(last, given, bench.port()))
        assert back.returncode == 0, back
        assert "Microcode Corrupt" not in back.stderr or kind(words) == "flash", back
    expect_sound(bench, words)


@pytest.mark.parametrize("name, firmware, words, point, finishes", CASES, ids=IDS)
def test_after_a_kill_the_documented_command_brings_the_controller_back(
        tmp_path, name, firmware, words, point, finishes):
    bench = Bench(tmp_path, firmware)
    prepare(bench, words)
    r = bench.run(*bench.words(words), port=signal_port(bench, "KILL", *point))
    assert r.returncode == -9, r
    # A kill leaves a flash's hidden log; from a while ago, the next update removes it.
    for stray in bench.logs.glob(".uploadLog.txt.*"):
        os.utime(stray, (time.time() - 3600, time.time() - 3600))
    # Given a microcode file and a Yes, a restart that took a download left halfway for corrupt
    # microcode would repair it; only the flash's own way back repairs.
    if firmware == "5.20" and kind(words) in ("store", "set-info") and point[2] > 5:
        # The record is incomplete: a command that restarts fails, and names the way back.
        r = bench.run("info")
        assert r.returncode == 1, r
        assert r.stderr.startswith("brellix: error 0x800409B1: The calibration information for "
                                   "the transducer at tool frame 0 (BASE) could not be found."), r
        assert r.stderr.endswith(
            " To store it again, run `brellix --port %s --virtual-clock calibration store FILE` "
            "with the transducer's calibration file as FILE.\n" % bench.port()), r
    back_words = AFTER_KILL[kind(words)]
    repair = [] if kind(words) == "flash" else ["--yes", "--repair-file", bench.mot]
    back = bench.run(*repair, *bench.words(back_words))
    assert back.returncode == 0, back
    if kind(words) != "flash":
        assert "Microcode" not in back.stderr, back
    assert bench.at_command_lines()
    expect_sound(bench, words)
    if kind(words) == "flash":
        assert sorted(os.listdir(bench.logs)) == ["uploadLog.txt"]


@pytest.mark.parametrize("signal", ["TERM", "HUP"])
def test_sigterm_and_sighup_stop_as_ctrl_c_does(tmp_path, signal):
    bench = Bench(tmp_path, "6.01")
    given = bench.port(f"signal={signal}", "signal-after=DT", "signal-at=101")
    r = bench.run(*bench.words(DOWNLOAD), port=given)
    assert r.returncode == 130, r
    assert r.stderr.splitlines()[-1].startswith(
        "brellix: interrupted: the calibration download stopped at its step "
        "\"Downloading Matrix(3,0)\" and left the controller's download mode"), r
    assert bench.at_command_lines()


def test_a_second_interrupt_ends_at_once_saying_what_it_left(tmp_path):
    bench = Bench(tmp_path, "5.20")
    given = bench.port("signal=INT", "signal-count=2", "signal-after=EDDCE8",
                       "signal-occurrence=2", "signal-at=40")
    r = bench.run(*bench.words(STORE), port=given)
    assert r.returncode == 130, r
    last = r.stderr.splitlines()[-1]
    assert last.startswith(
        "brellix: stopped at once: the calibration information of the active tool frame may be "
        "incomplete, and an older controller may be left in its memory editor, which the next "
        "restart leaves: run `brellix --port "), r
    # Ended where it was: still in the memory editor, which the named command's restart leaves.
    assert not bench.at_command_lines()
    back = run(*named_command(last, given, bench.port()))
    assert back.returncode == 0, back
    expect_sound(bench, STORE)
