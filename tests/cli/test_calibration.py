# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix calibration download and verify against the simulated controller inside the command
(sim: on the virtual clock), where a download's minute of protocol pauses costs no time."""

import json

from conftest import DATA, run

CAL = str(DATA / "FT12345.dat")


def test_download_then_verify_on_either_generation():
    for firmware in ("5.20", "6.01"):
        r = run("--port", f"sim:firmware={firmware}", "--virtual-clock", "--json",
                "calibration", "download", CAL)
        assert r.returncode == 0, r
        assert json.loads(r.stdout) == {"file": CAL, "transfer_failed": False, "transfer_log": "",
                                        "verified": True, "first_mismatch": ""}
        # Without a terminal each step is a line of its own.
        lines = r.stderr.splitlines()
        assert lines[0] == "Download Progress: Downloading Matrix", r
        assert "Download Progress: Downloading Matrix(5,7)" in lines
        assert "Download Progress: Saving Run-Time Memory" in lines
        # A download of an integer matrix ("DT") sends six characters of the serial number; a
        # newer controller reports that one (older ones the whole of the stored record's).
        shortened = "; the controller keeps the serial number FT12345 as 12345"
        assert lines[-1] == (f"brellix: {CAL} downloaded and verified"
                             + (shortened if firmware == "6.01" else ""))


def test_the_encodings():
    r = run("--port", "sim:firmware=5.20", "--virtual-clock", "calibration", "download", CAL,
            "--encoding", "16")
    assert r.returncode == 1, r
    assert r.stderr == "brellix: error 0x800409B3: This controller does not support 16-bit downloads\n"
    for encoding in ("12", "16", "auto"):
        r = run("--port", "sim:", "--virtual-clock", "calibration", "download", CAL,
                "--encoding", encoding, "--frame", "2")
        assert r.returncode == 0, (encoding, r)


def test_a_wrong_byte_in_the_controller_fails_the_verification():
    r = run("--port", "sim:download-wrong-byte=2", "--virtual-clock", "--json",
            "calibration", "download", CAL)
    assert r.returncode == 1, r
    mismatch = "Calibration Matrix(0,0) does not match. Expected: 33F8 Received:B3F8"
    out = json.loads(r.stdout)
    assert (out["transfer_failed"], out["verified"], out["first_mismatch"]) == (False, False, mismatch)
    assert f"Calibration Verification: {mismatch}\n" in r.stderr
    assert ("Verification Failed: Calibration verification failed.  You should attempt to "
            "download the matrix again.\n") in r.stderr
    assert r.stderr.endswith(f"brellix: the verification of {CAL} failed: {mismatch}\n")


def test_calibration_usage_errors(tmp_path):
    cases = [
        (["calibration", "download", str(tmp_path / "missing.dat")], "File does not exist"),
        (["calibration", "download", CAL, "--encoding", "14"], "--encoding"),
        (["calibration", "download", CAL, "--frame", "256"], "--frame"),
        (["calibration", "verify"], "FILE is required"),
        (["calibration"], "A subcommand is required"),
    ]
    for args, text in cases:
        r = run("--port", "sim:", "--virtual-clock", *args)
        assert (r.returncode, r.stdout) == (2, ""), (args, r)
        assert text in r.stderr, (args, r)
    r = run("--port", "sim:", "--no-reset", "calibration", "verify", CAL)
    assert (r.returncode, r.stdout) == (2, ""), r
    assert "without --no-reset" in r.stderr, r
    r = run("--port", "/dev/null", "--virtual-clock", "calibration", "verify", CAL)
    assert (r.returncode, r.stderr) == (2, "brellix: --virtual-clock needs a sim: port, not /dev/null\n")


def test_the_progress_bar_on_a_terminal(terminal):
    t = terminal("--port", "sim:", "--virtual-clock", "calibration", "download", CAL, columns=100)
    out = t.read_until("as 12345\r\n")
    assert t.wait() == 0, t.output
    assert "\r\x1b[KDownload Progress: [" in out
    assert "] 100%  Saving Run-Time Memory" in out
    assert "\r\x1b[KVerification Progress: [" in out
    assert out.endswith(f"brellix: {CAL} downloaded and verified; the controller keeps the "
                        "serial number FT12345 as 12345\r\n")
    # The bar redraws one line in place; no step label stands on a line of its own.
    assert "\nDownload Progress: Downloading Matrix" not in out
