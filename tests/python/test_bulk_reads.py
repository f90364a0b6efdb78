# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Records into NumPy arrays: read_records, read_calibrated and stream_records give the very
values that QuickData and ReadStreaming keep for the same records.

Two controllers on two simulated controllers of the same seed, on virtual clocks, see the same
records at the same moments: one is read a record at a time through the accessors, the other
in arrays, and the two must agree value for value."""

import math
import threading

import numpy
import pytest

import brellix

# Loads that change with every record, and noise, so that no two records are alike.
VARYING = "vary=40,noise=25,seed=11"

FORMATS = [
    # DataMode, DataType, checkSum, axes
    (0, 1, False, "FX FY FZ TX TY TZ"),
    (0, 2, False, "FX TZ"),
    (1, 0, True, "FX FY FZ TX TY TZ"),
    (1, 2, True, "FY TY"),
    (1, 1, False, "FX FY FZ TX TY TZ"),
]
IDS = [f"mode{m}-type{t}-{'sum' if s else 'nosum'}-{a.replace(' ', '')}"
       for m, t, s, a in FORMATS]


def kept(c):
    """The kept record, status first, as the accessors give it."""
    return [c.SensorDataRecord(i) for i in range(7)]


def pair(open_sim, fmt, options=""):
    """Two controllers on simulators of one seed, both in the format."""
    mode, type_, checksum, axes = fmt
    both = []
    for _ in range(2):
        c = open_sim(",".join(o for o in (VARYING, options) if o))
        c.DataMode = mode
        c.DataType = type_
        c.checkSum = checksum
        c.EnableAxes(axes)
        both.append(c)
    return both


@pytest.mark.parametrize("fmt", FORMATS, ids=IDS)
def test_read_records_gives_what_quick_data_keeps(open_sim, fmt):
    one, bulk = pair(open_sim, fmt)
    expected = []
    for _ in range(40):
        one.QuickData()
        expected.append(kept(one))
    array = bulk.read_records(40)
    assert array.dtype == numpy.int32 and array.shape == (40, 7)
    assert array.tolist() == expected
    assert len({tuple(row) for row in expected}) > 20, "the records should differ"
    # The last record is kept as QuickData keeps it.
    assert kept(bulk) == expected[-1]


@pytest.mark.parametrize("fmt", FORMATS, ids=IDS)
def test_stream_reads_give_what_read_streaming_keeps(open_sim, fmt):
    one, bulk = pair(open_sim, fmt)
    one.StartStreaming()
    expected = []
    for _ in range(300):
        one.ReadStreaming()
        expected.append(kept(one))
    one.StopStreaming()

    bulk.StartStreaming()
    got = bulk.read_records(100).tolist()
    # The iterator's arrays, whatever their sizes, continue the same records.
    for block in bulk.stream_records(maxRecords=64):
        assert block.dtype == numpy.int32 and block.ndim == 2 and block.shape[1] == 7
        assert 1 <= block.shape[0] <= 64
        got += block.tolist()
        if len(got) >= 300:
            break
    bulk.StopStreaming()
    assert got[:300] == expected
    assert len({tuple(row) for row in expected}) > 100, "the records should differ"


@pytest.mark.parametrize("fmt", FORMATS, ids=IDS)
def test_calibrated_reads_are_the_counts_in_the_calibration_units(open_sim, fmt):
    one, bulk = pair(open_sim, fmt)
    per_force, per_torque = one.CountsPerForce(), one.CountsPerTorque()
    counts = one.read_records(30)
    calibrated = bulk.read_calibrated(30)
    assert calibrated.dtype == numpy.float64 and calibrated.shape == (30, 7)
    mode, type_, checksum, axes = fmt
    for row_counts, row in zip(counts.tolist(), calibrated.tolist()):
        assert row[0] == row_counts[0]
        for axis, name in enumerate(("FX", "FY", "FZ", "TX", "TY", "TZ")):
            value = row[axis + 1]
            if type_ == 2 and name not in axes.split():
                # An axis the record does not carry is no reading of zero.
                assert math.isnan(value), (name, row)
            else:
                assert value == row_counts[axis + 1] / (per_force if axis < 3 else per_torque)
    bulk.StartStreaming()
    block = next(bulk.stream_records(maxRecords=8, calibrated=True))
    bulk.StopStreaming()
    assert block.dtype == numpy.float64 and block.shape[1] == 7


def test_counts_and_bounds(open_sim):
    c = open_sim()
    assert c.read_records(0).shape == (0, 7)
    with pytest.raises(brellix.InvalidArgument):
        c.read_records(-1)
    with pytest.raises(brellix.InvalidArgument):
        c.stream_records(maxRecords=0)
    # No stream: the iterator ends at once.
    assert list(c.stream_records()) == []


def test_a_stream_that_ends_with_a_report_raises_it(open_sim):
    c = open_sim("monitor=fz>300")
    c.SensorMonitoring = True
    c.StartStreaming()
    with pytest.raises(brellix.Error) as raised:
        for taken, _ in enumerate(c.stream_records()):
            assert taken < 1000, "the report never came"
    assert raised.value.number == 0x80040000 + 2470 + 110


def test_other_threads_run_while_records_are_read(open_sim):
    """The records of a real-clock stream take their time to come; the GIL is not held while
    they do, so another thread goes on meanwhile."""
    with brellix.Controller() as c:
        c.ResetOnOpen = False
        c.OpenPort("sim:")
        c.SampleFrequency = 100
        c.StartStreaming()
        done = []
        reader = threading.Thread(target=lambda: done.append(c.read_records(20)))
        reader.start()
        ticks = 0
        while reader.is_alive():
            ticks += 1
            reader.join(0.0005)
        c.StopStreaming()
    assert done and done[0].shape == (20, 7)
    assert ticks > 50, "the main thread was held while the records were read"
