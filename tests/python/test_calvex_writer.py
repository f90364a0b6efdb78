# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""CalvexWriter: every property, the indexed values, Save and Load through a file."""

import copy

import pytest

import brellix

# Values the file keeps exactly: the decimals of their lines, texts without blanks or commas.
SCALARS = {
    "PartType": "FT",
    "SerialNumber": "FT1234",
    "ForceUnits": "kN",
    "TorqueUnits": "kN-mm",
    "DistanceUnits": "mm",
    "Description": "Tool with  two spaces and \xb5",
    "CountsPerForce": 160.0,
    "CountsPerTorque": -2000.3,
    "SoftwareVersion": 1.23,
    "MaxForce": 660.0,
    "MaxTorque": 60.1,
    "Distance": 1.235,
    "ToolFrame": -2,
    "NumGages": 8,
    "ToolNumber": 32767,
    "CalLow": 1.2346,
    "CalMid": -200.5,
    "CalHigh": 300.0,
    "CalFZLow": 400.0,
    "CalFZHigh": 1000.0,
    "VerLow": -2.25,
    "VerMid": 0.0001,
    "VerHigh": 330.0,
    "VerFZLow": 440.0,
    "VerFZHigh": 55555.5556,
    "CountGain": 1.234568,
    "ThermistorValue": -32768,
    "GainSlope": 32767,
    "GainMultiplier": 1.55,
    "HWTempComp": True,
    "DefaultResolution": 16,
}
# 14 March 2002 09:05: the file keeps the minutes.
TIME = 37329.0 + 545.0 / 1440.0

INDEXED = {
    # name, index range, value of index i
    "UnbiasedVector": (8, lambda i: -32768 + i if i % 2 == 0 else 32767 - i),
    "BiasVectorString": (8, lambda i: -1000 * i),
    "BigRodLength": (3, lambda i: (12.3457, -25.0, 137.1235)[i]),
    "SmallRodLength": (2, lambda i: (5.0, 10.0625)[i]),
    "BiasSlope": (6, lambda i: i * 1111 - 3000),
    "AxisRange": (6, lambda i: (660.04, 1e-7, 123456789012.5, 0.0, -60.5, 0.333333333333333)[i]),
}


def matrix(row, col):
    return (row - 2.5) * (col + 0.125)


def filled_writer():
    w = brellix.CalvexWriter()
    for name, value in SCALARS.items():
        setattr(w, name, value)
    w.Time = TIME
    for name, (count, value) in INDEXED.items():
        for i in range(count):
            getattr(w, "Set" + name)(i, value(i))
    for row in range(6):
        for col in range(8):
            w.SetCalibrationMatrix(row, col, matrix(row, col))
    w.WriteADCCountGain = True
    w.WriteTempCompInfo = True
    return w


def assert_holds_every_value(w):
    for name, value in SCALARS.items():
        assert getattr(w, name) == value, name
    assert w.Time == pytest.approx(TIME, abs=1e-9)
    for name, (count, value) in INDEXED.items():
        assert [getattr(w, name)(i) for i in range(count)] == [value(i) for i in range(count)], name
    for row in range(6):
        for col in range(8):
            assert w.CalibrationMatrix(row, col) == pytest.approx(matrix(row, col), abs=1e-6)


def test_a_fresh_writer_holds_defaults():
    w = brellix.CalvexWriter()
    assert (w.SerialNumber, w.CountsPerForce, w.ToolFrame, w.HWTempComp) == ("", 0.0, 0, False)
    assert w.CalibrationMatrix(5, 7) == 0.0


def test_every_value_goes_through_a_file(tmp_path):
    saved = filled_writer()
    assert_holds_every_value(saved)
    path = tmp_path / "transducer.dat"
    saved.Save(path)
    # Text is one byte per character in the file too.
    assert b"two spaces and \xb5" in path.read_bytes()
    loaded = brellix.CalvexWriter()
    loaded.Load(str(path))
    assert_holds_every_value(loaded)
    # The write flags are the loading object's own.
    assert (loaded.WriteADCCountGain, loaded.WriteTempCompInfo) == (False, False)
    # Saved again, the file is the same.
    loaded.WriteADCCountGain = loaded.WriteTempCompInfo = True
    loaded.Save(tmp_path / "again.dat")
    assert (tmp_path / "again.dat").read_bytes() == path.read_bytes()


def test_the_optional_blocks_are_left_out_unless_asked_for(tmp_path):
    w = filled_writer()
    w.WriteADCCountGain = w.WriteTempCompInfo = False
    w.Save(tmp_path / "plain.dat")
    loaded = brellix.CalvexWriter()
    loaded.Load(tmp_path / "plain.dat")
    assert (loaded.CountGain, loaded.ThermistorValue, loaded.GainSlope) == (0.0, 0, 0)
    assert [loaded.BiasSlope(i) for i in range(6)] == [0] * 6


def test_indexes_outside_their_range_are_error_9():
    w = brellix.CalvexWriter()
    calls = [
        lambda: w.CalibrationMatrix(6, 0),
        lambda: w.CalibrationMatrix(0, 8),
        lambda: w.SetCalibrationMatrix(-1, 0, 1.0),
        lambda: w.UnbiasedVector(8),
        lambda: w.SetBiasVectorString(-1, 1),
        lambda: w.BigRodLength(3),
        lambda: w.SmallRodLength(2),
        lambda: w.SetBiasSlope(6, 1),
        lambda: w.AxisRange(6),
    ]
    for i, call in enumerate(calls):
        with pytest.raises(brellix.Error) as caught:
            call()
        assert (caught.value.number, caught.value.description) == (9, "Subscript out of range"), i


def test_values_that_do_not_fit_16_bits_are_error_6():
    w = brellix.CalvexWriter()
    for call in (lambda: setattr(w, "ToolFrame", 32768), lambda: w.SetBiasSlope(0, -32769),
                 lambda: w.UnbiasedVector(1 << 16)):
        with pytest.raises(brellix.Error) as caught:
            call()
        assert caught.value.number == 6
    assert w.ToolFrame == 0 and w.BiasSlope(0) == 0


def test_file_errors_are_the_platforms(tmp_path):
    w = brellix.CalvexWriter()
    with pytest.raises(brellix.Error) as caught:
        w.Load(tmp_path / "missing.dat")
    assert (caught.value.number, caught.value.description) == (53, "File not found")
    with pytest.raises(brellix.Error) as caught:
        w.Save(tmp_path / "no-such-folder" / "cal.dat")
    assert caught.value.number == 76


def test_a_copy_is_independent():
    w = filled_writer()
    twin = copy.copy(w)
    deep = copy.deepcopy(w)
    w.SerialNumber = "OTHER"
    w.SetCalibrationMatrix(0, 0, 99.0)
    assert twin.SerialNumber == deep.SerialNumber == "FT1234"
    assert twin.CalibrationMatrix(0, 0) == deep.CalibrationMatrix(0, 0) == matrix(0, 0)
