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
    assert r.stderr.endswith(
        f"brellix: the transfer of {cal} failed: byte 0xF8 of matrix entry (0,0) was refused with "
        "NAK: \"E106 Download aborted\"; the verification then failed: Values don't match. "
        "Expected: 8192 Found: 4096\n")


def test_a_controller_that_falls_silent_ends_the_download(simulator):
    sim = simulator("--download-silent-byte", "5")
    started = time.monotonic()
    r = run("--port", sim.port, "calibration", "download", str(DATA / "FT12345.dat"))
    assert time.monotonic() - started < 10, r
    assert r.returncode == 1, r
    assert "Calibration Download: Error sending byte\n" in r.stderr
    # What the transfer came to, then the step after it that the silence failed.
    assert ("brellix: the transfer of %s failed: the controller fell silent: no echo of byte "
            % (DATA / "FT12345.dat")) in r.stderr, r
    assert r.stderr.endswith(
        "brellix: error 0x800409AD: The Controller is Off or Not Responding: the calibration "
        "download had sent what it could of the matrix; reading the active tool frame (TF) then "
        "failed\n"), r
