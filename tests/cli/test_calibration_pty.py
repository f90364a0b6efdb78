# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix calibration download and verify against brellix-sim on a pseudo-terminal, on the real
clock. A successful download takes about a minute of protocol pauses there, so these runs verify
what the simulator holds (test_calibration_faults.py downloads with faults that end the transfer
early; bench/calibration times a whole download)."""

import json
import re

from conftest import DATA, run


def factory_calibration(sim):
    """What brellix-sim leaves the factory with, read from its dumps with the terminal command."""
    r = run("--port", sim.port, "--json", "terminal", input="KVM3158926\nDS\nQC\nTF\n")
    assert r.returncode == 0, r
    ds, qc, tf = [json.loads(line)["reply"] for line in r.stdout.splitlines()[1:]]
    values = []
    for line in re.findall(r": ((?:[0-9A-F]{4} ?){16})", qc):
        values += [int(h, 16) - (0x10000 if int(h, 16) >= 0x8000 else 0) for h in line.split()]
    cal = {
        "scale": int(re.search(r"Fscalar = (\d+)", ds).group(1)),
        "slopes": [int(m.group(1)) for m in re.finditer(r"^  \d +0 +(-?\d+) +0 ", ds, re.M)],
        "gain": int(re.search(r"^  0 +0 +-?\d+ +0 +(-?\d+)", ds, re.M).group(1)),
        "thermistor": int(re.search(r"Btemp = (\d+)", ds).group(1)),
        "matrix": values,
        "serial": re.search(r"SN (\S+)", tf).group(1),
    }
    assert len(values) == 48 and len(cal["slopes"]) == 6, (ds, qc)
    return cal


def calibration_file(cal, path):
    """FT12345.dat with the calibration `cal` in place of its own."""
    lines = (DATA / "FT12345.dat").read_text().splitlines()
    lines[0] = lines[0].split("Serial #:")[0] + "Serial #:" + cal["serial"]
    lines[lines.index("BiasVectorString>") + 1] = " ".join(f"{i}:0" for i in range(8)) + " "
    first_row = lines.index("$") + 1
    m = cal["matrix"]
    for row in range(6):
        lines[first_row + row] = " ".join(f"{v / cal['scale']:9.6f}" for v in m[8 * row:8 * row + 8]) + " "
    lines[first_row + 6:first_row + 6] = [
        "", "% Thermistor value at calibration, gain slope and bias slopes: ",
        f"{cal['thermistor']:4d}", f"{cal['gain']:4d}" + "".join(f" {s:6d}" for s in cal["slopes"]) + " "]
    path.write_text("\r\n".join(lines) + "\r\n")
    return str(path)


def test_verify_what_the_simulator_holds(simulator, tmp_path):
    sim = simulator("--firmware", "5.20")
    factory = factory_calibration(sim)
    cal = calibration_file(factory, tmp_path / "factory.dat")
    r = run("--port", sim.port, "calibration", "verify", cal)
    assert r.returncode == 0, r
    assert r.stderr == f"brellix: {cal} verified\n"

    factory["slopes"][3] += 1
    cal = calibration_file(factory, tmp_path / "changed.dat")
    r = run("--port", sim.port, "--json", "calibration", "verify", cal)
    assert r.returncode == 1, r
    out = json.loads(r.stdout)
    mismatch = "Values don't match. Expected: 13 Found: 12"
    assert (out["verified"], out["first_mismatch"]) == (False, mismatch)
    assert "Axis   Bias  Slope" in out["transfer_log"], "the last dump read: DS"
    assert r.stderr == (f"Calibration Verification: {mismatch}\n"
                        f"brellix: the verification of {cal} failed: {mismatch}\n")
