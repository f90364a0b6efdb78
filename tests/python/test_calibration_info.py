# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Storing calibration information, reading the calibration back and tool frame transforms,
against the simulated controller on the virtual clock; and every member of both classes."""

import pytest

import brellix
from test_calibration import calibration_file

INVALID_VALUE = 0x80040000 + 2476
NOT_STORED = 0x80040000 + 2490

# The members the two classes are known by, as hosts of the automation components call them.
CONTROLLER_MEMBERS = [
    "OpenPort", "ClosePort", "TimeOut", "Purge", "ReadFromPort", "ResetOnOpen", "RestoreMemory",
    "SendCommand",
    "QuickData", "Fx", "Fy", "Fz", "Tx", "Ty", "Tz", "G0", "G1", "G2", "G3", "G4", "G5",
    "QueryErrorCode", "SensorDataRecord",
    "Bias", "UnBias", "DeleteAllBiases",
    "ReadPeakData", "PeakFTData", "MaxFx", "MinFx", "MaxFy", "MinFy", "MaxFz", "MinFz", "MaxTx",
    "MinTx", "MaxTy", "MinTy", "MaxTz", "MinTz", "ClearPeaks",
    "StartStreaming", "ReadStreaming", "StopStreaming",
    "DataMode", "DataType", "checkSum", "UseAnalog", "CommFastLevel", "lfEnabled", "EnableAxes",
    "IsEnabled",
    "TempComp", "CollectPeaks", "SensorMonitoring", "SampleFrequency", "SensorAveraging",
    "FilterClock", "StartUpBuffer", "EraseAllMonitorConditions",
    "ActiveFrame", "FrameName", "DeleteToolFrame", "StoreRunMemory", "LoadPermanentMemory",
    "Reset",
    "version", "FirmwareVersion", "ControllerVersion",
    "ToolFrameData", "CreateToolTransform",
    "DownloadMatrix", "Download12BitMatrix", "Download16BitMatrix", "Supports16BitMatrix",
    "VerifyCalibration",
    "SetCalvex", "SetCalibrationInfo",
    "CountsPerForce", "CountsPerTorque", "MaxForce", "MaxTorque", "calibrationMatrix",
    "SerialNumber", "ForceUnits", "TorqueUnits", "DistanceUnits", "thermistorValue",
    "FlashMicrocode",
]
CALVEX_WRITER_MEMBERS = [
    "PartType", "Time", "SerialNumber", "CountsPerForce", "CountsPerTorque", "ForceUnits",
    "TorqueUnits", "DistanceUnits", "SoftwareVersion", "MaxForce", "MaxTorque", "Distance",
    "ToolFrame", "NumGages", "ToolNumber", "Description", "CalLow", "CalMid", "CalHigh",
    "CalFZLow", "CalFZHigh", "VerLow", "VerMid", "VerHigh", "VerFZLow", "VerFZHigh", "CountGain",
    "ThermistorValue", "GainSlope", "UnbiasedVector", "BiasVectorString", "BigRodLength",
    "SmallRodLength", "CalibrationMatrix", "BiasSlope", "Load", "Save", "WriteADCCountGain",
    "WriteTempCompInfo", "GainMultiplier", "HWTempComp", "DefaultResolution", "AxisRange",
]


def test_every_member_of_both_classes_is_there():
    assert [m for m in CONTROLLER_MEMBERS if not hasattr(brellix.Controller, m)] == []
    assert [m for m in CALVEX_WRITER_MEMBERS if not hasattr(brellix.CalvexWriter, m)] == []


# The members the hosts also write: a property pair is a Python property that can be set; an
# indexed value of the calibration file model is written by SetName(index, value).
CONTROLLER_WRITTEN = [
    "TimeOut", "ResetOnOpen", "RestoreMemory", "DataMode", "DataType", "checkSum", "UseAnalog",
    "CommFastLevel", "lfEnabled", "TempComp", "CollectPeaks", "SensorMonitoring",
    "SampleFrequency", "SensorAveraging", "FilterClock", "StartUpBuffer", "ActiveFrame",
    "ControllerVersion",
]
CALVEX_WRITER_INDEXED = ["UnbiasedVector", "BiasVectorString", "BigRodLength", "SmallRodLength",
                         "CalibrationMatrix", "BiasSlope", "AxisRange"]


def settable(cls, name):
    member = vars(cls).get(name)
    return isinstance(member, property) and member.fset is not None


def test_every_written_member_can_be_written():
    assert [m for m in CONTROLLER_WRITTEN if not settable(brellix.Controller, m)] == []
    scalars = [m for m in CALVEX_WRITER_MEMBERS
               if m not in CALVEX_WRITER_INDEXED and m not in ("Load", "Save")]
    assert [m for m in scalars if not settable(brellix.CalvexWriter, m)] == []
    assert [m for m in CALVEX_WRITER_INDEXED
            if not callable(getattr(brellix.CalvexWriter, "Set" + m, None))] == []


@pytest.mark.parametrize("options", ["firmware=5.20", "firmware=6.01"])
def test_stored_information_reads_back(open_sim, tmp_path, options):
    c = open_sim(options)
    newer = options.endswith("6.01")
    assert c.SetCalibrationInfo("lbf", "in", 200.5, 4000.0, "FT0042") is None
    # The newer generation keeps the transducer's serial number, which a download sets.
    assert (c.SerialNumber(), c.ForceUnits(), c.TorqueUnits(), c.DistanceUnits(),
            c.CountsPerForce(), c.CountsPerTorque()) == (
        "FT12345" if newer else "FT0042", "lbf", "lbf-in", "in", 200.5, 4000.0)
    assert c.SetCalvex(calibration_file(tmp_path)) is None
    assert (c.ForceUnits(), c.CountsPerForce()) == ("N", 40.0)
    with pytest.raises(brellix.Error) as caught:
        c.SetCalibrationInfo("kgfm", "m", 1.0, 1.0, "FT1")
    assert caught.value.number == 9
    assert 'the force unit "kgfm" is longer than the 3 characters' in caught.value.detail
    with pytest.raises(brellix.Error) as caught:
        c.SetCalibrationInfo("N", "m", float("nan"), 1.0, "FT1")
    assert caught.value.number == INVALID_VALUE


def test_no_store_without_a_restart(open_sim):
    c = open_sim(reset=False)
    with pytest.raises(brellix.Error) as caught:
        c.SetCalibrationInfo("N", "m", 40.0, 1000.0, "FT1")
    assert caught.value.number == NOT_STORED
    assert "without a restart" in caught.value.description


def test_the_matrix_and_the_thermistor_of_a_downloaded_file(open_sim, tmp_path):
    c = open_sim()
    c.DownloadMatrix(calibration_file(tmp_path))
    assert c.LastCalibrationResult().Succeeded()
    assert c.calibrationMatrix(0, 0) == 1.5
    assert c.calibrationMatrix(0, 1) == -0.125
    assert c.calibrationMatrix(5, 7) == 0.0
    # The transducer's own reading, not the reference the file was calibrated at (2048).
    assert c.thermistorValue() == 2070
    for row, col in [(6, 0), (0, 8), (-1, 0)]:
        with pytest.raises(brellix.Error) as caught:
            c.calibrationMatrix(row, col)
        assert caught.value.number == 9


def test_a_created_frame_and_its_transform(open_sim):
    c = open_sim()
    assert c.ToolFrameData() == [0.0] * 6
    c.CreateToolTransform(3, "GRIP", 0.0, -0.01, 0.15, 0.0, 4.75, 90.0)
    c.ActiveFrame = 3
    transform = c.ToolFrameData()
    assert isinstance(transform, list)
    assert transform == pytest.approx([0.0, -0.01, 0.15, 0.0, 4.8, 90.0])
    assert (c.FrameName(), c.ForceUnits()) == ("GRIP", "N")
    for name in ("GR,IP", "GRIP\r"):
        with pytest.raises(brellix.Error) as caught:
            c.CreateToolTransform(4, name, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)
        assert caught.value.number == INVALID_VALUE
