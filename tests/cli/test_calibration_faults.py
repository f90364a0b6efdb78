# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix calibration download against brellix-sim on a pseudo-terminal, on the real clock, with
the simulator's download faults: each ends the transfer within seconds of its start."""

import json
import time

from conftest import DATA, run


def test_a_refused_byte_fails_the_download(simulator):
    sim = simulator("--download-nak-byte", "3")
    cal = str(DATA / "FT12345.dat")
    r = run("--port", sim.port, "--json", "calibration", "download", cal)
    assert r.returncode == 1, r
    out = json.loads(r.stdout)
    assert (out["transfer_failed"], out["verified"]) == (True, False), out
    assert out["transfer_log"].endswith("E106 Download aborted\r\n>"), out
    assert "KVM3158926" not in out["transfer_log"] and "**********" in out["transfer_log"]
    assert "Download Progress: Downloading Matrix(0,0)\n" in r.stderr
    assert "Calibration Download: Error sending byte\n" in r.stderr
    # Nothing was stored, so nothing new is there to verify.
    assert r.stderr.endswith(
        f"brellix: the transfer of {cal} failed: byte 0xF8 of matrix entry (0,0) was refused with "
        "NAK: \"E106 Download aborted\"\n")


def test_a_controller_that_falls_silent_ends_the_download(simulator):
    sim = simulator("--download-silent-byte", "5")
    started = time.monotonic()
    r = run("--port", sim.port, "calibration", "download", str(DATA / "FT12345.dat"))
    assert time.monotonic() - started < 10, r
    assert r.returncode == 1, r
    assert "Calibration Download: Error sending byte\n" in r.stderr
    # What the transfer came to, then the restart after it that the silence failed.
    assert ("brellix: the transfer of %s failed: the controller fell silent: no echo of byte "
            % (DATA / "FT12345.dat")) in r.stderr, r
    assert r.stderr.endswith(
        "brellix: error 0x800409AD: Controller is off or is not responding: the calibration "
        "download had sent what it could of the matrix and stored nothing; restarting the "
        "controller then failed\n"), r


def cut_after_matrix_row_2(tmp_path):
    """FT12345.dat cut after its second matrix row: it reads, with rows FZ to TZ as 0."""
    text = (DATA / "FT12345.dat").read_bytes()
    row2 = text.index(b" 0.151000")
    cut = tmp_path / "cut.dat"
    cut.write_bytes(text[:text.index(b"\r\n", row2) + 2])
    return str(cut)


def test_a_file_cut_short_is_refused_by_every_command_that_sends_it(tmp_path):
    cut = cut_after_matrix_row_2(tmp_path)
    r = run("calfile", "show", cut)
    assert r.returncode == 0, r
    assert (f"brellix: {cut} is incomplete: it lacks the calibration matrix from row FZ on (shown "
            "as 0); no download, verification or store takes it") in r.stderr, r
    r = run("--json", "calfile", "show", cut)
    assert json.loads(r.stdout)["missing_values"] == "the calibration matrix from row FZ on"
    for command in (["calibration", "download"], ["calibration", "verify"],
                    ["calibration", "store"]):
        r = run("--port", "sim:", "--virtual-clock", *command, cut)
        assert r.returncode == 1, (command, r)
        assert r.stderr.startswith(
            f"brellix: error 0x800409B6: Calibration file not accepted: {cut} is incomplete: it "
            "lacks the calibration matrix from row FZ on"), (command, r)


def test_a_refused_setting_fails_the_download_and_stores_nothing():
    cal = str(DATA / "FT12345.dat")
    r = run("--port", "sim:refuse=DSfc", "--virtual-clock", "--json", "calibration", "download",
            cal)
    assert r.returncode == 1, r
    out = json.loads(r.stdout)
    assert (out["transfer_failed"], out["verified"], out["first_mismatch"]) == (True, False, ""), out
    assert "[the controller refused \"DSfc,40\"]" in out["transfer_log"], out
    assert r.stderr.endswith(f"brellix: the transfer of {cal} failed: the controller refused "
                             "\"DSfc,40\": \"E102 Refused\"\n"), r


def test_a_slow_store_is_no_failed_transfer():
    cal = str(DATA / "FT12345.dat")
    r = run("--port", "sim:store-seconds=0.5", "--virtual-clock", "calibration", "download", cal)
    assert r.returncode == 0, r
    assert r.stderr.endswith(f"brellix: {cal} downloaded and verified; the controller keeps the "
                             "serial number FT12345 as 12345\n"), r
