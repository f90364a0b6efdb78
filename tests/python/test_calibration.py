# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Downloading a calibration file and verifying it, against the simulated controller on the
virtual clock, with the outcome a script reads instead of the message boxes."""

import pytest

import brellix

CAL_ERROR = 0x80040000 + 2486


def calibration_file(folder, resolution=12, **changes):
    """A calibration file written through CalvexWriter; `changes` are properties to set."""
    w = brellix.CalvexWriter()
    w.PartType = "FT-Py"
    w.SerialNumber = "FT2468"
    w.CountsPerForce, w.CountsPerTorque = 40.0, 1000.0
    w.ForceUnits, w.TorqueUnits, w.DistanceUnits = "N", "N-m", "m"
    w.MaxForce, w.MaxTorque = 580.0, 20.0
    w.NumGages = 6
    for row in range(6):
        for col in range(6):
            w.SetCalibrationMatrix(row, col, 1.5 if row == col else -0.125)
    w.WriteTempCompInfo = True
    w.ThermistorValue = 2048
    w.DefaultResolution = resolution
    for name, value in changes.items():
        setattr(w, name, value)
    path = folder / f"cal-{resolution}-{len(changes)}.dat"
    w.Save(str(path))
    return str(path)


@pytest.mark.parametrize("options, resolution, sixteen", [
    ("firmware=5.20", 16, False),
    ("firmware=6.01", 12, False),
    ("firmware=6.01", 16, True),
])
def test_download_then_verify(open_sim, tmp_path, options, resolution, sixteen):
    c = open_sim(options)
    assert c.Supports16BitMatrix() is options.endswith("6.01")
    cal = calibration_file(tmp_path, resolution)
    assert c.DownloadMatrix(cal) is None
    outcome = c.LastCalibrationResult()
    assert (outcome.transferFailed, outcome.transferLog, outcome.verified, outcome.firstMismatch) \
        == (False, b"", True, "")
    assert outcome.Succeeded()
    assert c.ControllerVersion == (1 if sixteen else 0)
    assert c.SerialNumber() == "FT2468"
    assert c.VerifyCalibration(cal) is True
    assert b"Fx, Fy:" in c.LastCalibrationResult().transferLog


def test_a_changed_file_does_not_verify(open_sim, tmp_path):
    c = open_sim()
    c.Download12BitMatrix(calibration_file(tmp_path))
    assert c.VerifyCalibration(calibration_file(tmp_path, ThermistorValue=2050)) is False
    outcome = c.LastCalibrationResult()
    assert outcome.firstMismatch == "Values don't match. Expected: 2050 Found: 2048"
    assert repr(outcome) == ("CalibrationResult(transferFailed=False, verified=False, "
                             "firstMismatch=\"Values don't match. Expected: 2050 Found: 2048\")")


def test_a_failed_transfer_raises_nothing(open_sim, tmp_path):
    c = open_sim("download-nak-byte=3")
    c.DownloadMatrix(calibration_file(tmp_path))
    outcome = c.LastCalibrationResult()
    assert outcome.transferFailed and not outcome.verified and not outcome.Succeeded()
    assert outcome.transferLog.endswith(b"E106 Download aborted\r\n>")
    assert b"KVM3158926" not in outcome.transferLog


def test_what_the_controller_cannot_take_is_refused(open_sim, tmp_path):
    c = open_sim("firmware=5.20")
    with pytest.raises(brellix.Error) as caught:
        c.Download16BitMatrix(calibration_file(tmp_path))
    assert caught.value.number == 0x80040000 + 2483
    c = open_sim("firmware=6.01")
    small = brellix.CalvexWriter()
    small.Load(calibration_file(tmp_path))
    for row in range(6):
        for col in range(8):
            small.SetCalibrationMatrix(row, col, 0.25)
    path = str(tmp_path / "small.dat")
    small.Save(path)
    with pytest.raises(brellix.Error) as caught:
        c.DownloadMatrix(path)
    assert caught.value.number == CAL_ERROR
    assert "largest entry of the calibration matrix is 0.25" in caught.value.description


def test_a_file_cut_short_says_so_and_is_refused_by_every_member_that_sends_it(open_sim, tmp_path):
    whole = open(calibration_file(tmp_path), "rb").read()
    cut = tmp_path / "cut.dat"
    first_row_end = whole.index(b"\r\n", whole.index(b"$") + 3) + 2
    cut.write_bytes(whole[:first_row_end])  # the matrix's first row only
    w = brellix.CalvexWriter()
    w.Load(cut)
    assert w.MissingValues == "the calibration matrix from row FY on"
    assert w.CalibrationMatrix(3, 3) == 0, "the reader itself stays lenient"
    w.Load(calibration_file(tmp_path))
    assert w.MissingValues == ""
    c = open_sim("firmware=6.01")
    for send in (c.DownloadMatrix, c.Download12BitMatrix, c.Download16BitMatrix,
                 c.VerifyCalibration, c.SetCalvex):
        with pytest.raises(brellix.Error) as caught:
            send(str(cut))
        assert caught.value.number == CAL_ERROR, send
        assert caught.value.description.endswith(
            "is incomplete: it lacks the calibration matrix from row FY on"), send
