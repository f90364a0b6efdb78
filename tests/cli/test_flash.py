# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix flash: the check of a microcode file without a port, and the update's question,
refusals and exit statuses. A whole update waits 3 s per block on the real clock, so it runs
in the library's and the Python module's tests, on the virtual clock."""

import json

from conftest import microcode, run, sent_lines
from conftest import srecord as record


def sound_file(tmp_path):
    lines = [record(0, 0, b"code")]
    lines += [record(1, a, bytes(range(16))) for a in range(0x4000, 0x4100, 16)]
    lines += [record(2, 0x5FF8, bytes(16)), record(1, 0x3FF0, bytes(8)), record(9, 0x4000, b"")]
    return microcode(tmp_path / "ft.mot", lines)


def test_check_lists_the_blocks_in_the_order_written(tmp_path):
    path = sound_file(tmp_path)
    r = run("flash", "--check", path)
    assert r.returncode == 0, r
    assert r.stdout == (
        "block  address  file bytes  checksum\n"
        "0500   0x5000            8  2D\n"
        "0600   0x6000            8  2E\n"
        "0400   0x4000          256  A4\n"), r
    assert r.stderr == ("brellix: %s: 18 data records, 3 blocks in the order written; "
                        "8 bytes below 0x4000 are not written\n" % path)

    r = run("--json", "flash", "--check", path)
    assert r.returncode == 0, r
    check = json.loads(r.stdout)
    assert check["records"] == 18 and check["skipped_bytes"] == 8
    assert [(b["code"], b["base"], b["address"], b["file_bytes"]) for b in check["blocks"]] == [
        ("0500", 0x5000, "0x5000", 8), ("0600", 0x6000, "0x6000", 8), ("0400", 0x4000, "0x4000", 256)]


def test_a_check_whose_table_cannot_be_written_fails(tmp_path):
    with open("/dev/full", "wb") as full:
        r = run("flash", "--check", sound_file(tmp_path), stdout=full)
    assert r.returncode == 1, r
    assert r.stderr == "brellix: error 57: Writing standard output failed: No space left on device\n", r


def test_check_names_the_line_that_fails(tmp_path):
    path = microcode(tmp_path / "bad.mot", [record(1, 0x4000, b"ab"), "S1060000010203F4"])
    r = run("flash", "--check", path)
    assert r.returncode == 1 and r.stdout == "", r
    assert r.stderr == ("brellix: error 1: Checksum in file failed. Line 2: the checksum is F4, "
                        "the record's bytes give F3.\n")
    high = microcode(tmp_path / "high.mot", [record(2, 0x40000, b"ab")])
    r = run("flash", "--check", high)
    assert r.returncode == 1 and "error 0x800409B7: There was a problem writing the fw command " \
        "for block error: the file holds data at 0x40000" in r.stderr, r


def test_the_warning_is_a_question_and_no_sends_nothing(tmp_path):
    trace = tmp_path / "line.log"
    r = run("--port", "sim:", "--trace", str(trace), "flash", sound_file(tmp_path),
            "--log-dir", str(tmp_path))
    assert r.returncode == 1, r
    assert ("Microcode Update: Warning: Microcode downloading is a sensitive process." in r.stderr
            and "Are you sure you want to continue? -> No" in r.stderr), r
    assert "brellix: microcode update declined; nothing was sent" in r.stderr
    sent = sent_lines(trace)
    assert sent and not any(line.startswith(("FU", "KVM")) for line in sent), sent
    assert not (tmp_path / "uploadLog.txt").exists()


def test_a_file_the_controller_cannot_take_stops_before_anything_is_sent(tmp_path):
    trace = tmp_path / "line.log"
    empty = microcode(tmp_path / "empty.mot", [record(0, 0, b"no data"), record(9, 0, b"")])
    r = run("--port", "sim:", "--yes", "--no-reset", "--trace", str(trace), "flash", empty,
            "--log-dir", str(tmp_path))
    assert r.returncode == 1, r
    assert ("brellix: error 9: Subscript out of range: the file holds no data records (S1 or "
            "S2)") in r.stderr, r
    # The file is refused before the port even opens.
    assert not trace.exists() or sent_lines(trace) == []
    assert not (tmp_path / "uploadLog.txt").exists()


def test_a_file_refused_is_refused_before_the_warning_and_the_restart(tmp_path):
    # Without --no-reset, opening the port restarts the controller (which drops a bias): a file
    # the update would refuse is refused before that, before the warning, with --yes as without.
    trace = tmp_path / "line.log"
    bad = microcode(tmp_path / "bad.mot", [record(1, 0x4000, b"ab"), "S1060000010203F4"])
    r = run("--port", "sim:", "--yes", "--trace", str(trace), "flash", bad,
            "--log-dir", str(tmp_path))
    assert r.returncode == 1, r
    assert r.stderr == ("brellix: error 1: Checksum in file failed. Line 2: the checksum is F4, "
                        "the record's bytes give F3.\n"), r
    assert not trace.exists() or sent_lines(trace) == [], "the port was opened"
    assert not (tmp_path / "uploadLog.txt").exists()


def test_usage_errors(tmp_path):
    path = sound_file(tmp_path)
    for args, message in [(("flash",), "FILE is required"),
                          (("flash", str(tmp_path / "none.mot")), "File does not exist"),
                          (("flash", path, "--log-dir", str(tmp_path / "none")), "--log-dir")]:
        r = run(*args)
        assert r.returncode == 2 and message in r.stderr, (args, r)
