# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Records, bias, streams and peaks: every value read is the one the simulator sent."""

import pytest

import brellix
from sim_values import AXES, LINE, expected, fields, now, received


def set_format(c, mode, type_, checksum, axes):
    c.DataMode = mode
    c.DataType = type_
    c.checkSum = checksum
    c.EnableAxes(axes)


FORMATS = [
    # DataMode, DataType, checkSum, axes
    (0, 0, False, "FXFYFZTXTYTZ"),
    (0, 1, False, "FXFYFZTXTYTZ"),
    (0, 2, False, "FX TZ"),
    (1, 0, True, "FXFYFZTXTYTZ"),
    (1, 1, False, "FXFYFZTXTYTZ"),
    (1, 2, True, "FY TY"),
    (1, 2, False, "TZ"),
]


@pytest.mark.parametrize("options", ["", "loaded", "lf=0"])
def test_quick_data_in_every_format(open_sim, options):
    c = open_sim(options)
    model = brellix.sim.LastSimModel()
    for mode, type_, checksum, axes in FORMATS:
        set_format(c, mode, type_, checksum, axes)
        model.SetLoad([2.5 * type_, -1.25, 7, 0.5, -0.25 * mode, 0.125])
        asked = now(c)
        c.QuickData()
        case = (options, mode, type_, axes)
        assert fields(c) == expected(asked, axes, all_axes=type_ != 2), case
        assert c.QueryErrorCode() == 0, case
        # The same record by index: 0 the status, 1..6 FX..TZ.
        assert [c.SensorDataRecord(i) for i in range(7)] == [c.QueryErrorCode(), *fields(c)]


def test_reading_from_the_controller_takes_a_fresh_record(open_sim):
    c = open_sim()
    model = brellix.sim.LastSimModel()
    c.QuickData()
    before = fields(c)
    model.SetLoad([-4, 3, 20, 0.25, -0.5, 0.75])
    assert fields(c) == before, "the kept record stays until a new one is asked for"
    asked = now(c)
    assert c.Fz(readFromController=True) == expected(asked)[2]
    assert fields(c) == expected(asked)
    assert fields(c) != before


def test_bias_zeroes_the_present_load_until_it_is_removed(open_sim):
    c = open_sim()
    model = brellix.sim.LastSimModel()
    c.QuickData()
    unbiased = fields(c)
    assert any(unbiased)
    c.Bias()
    c.QuickData()
    assert fields(c) == (0, 0, 0, 0, 0, 0)
    # A change of load shows as the change alone.
    model.SetLoad([3.5, -2.25, 12.0, 0.125, -0.05, 0.02])
    c.QuickData()
    assert fields(c) == expected(now(c)) != (0, 0, 0, 0, 0, 0)
    assert fields(c)[1] == 0 and fields(c)[0] != 0
    c.UnBias()
    c.QuickData()
    assert fields(c) == expected(now(c))
    assert fields(c)[0] != unbiased[0]
    c.DeleteAllBiases()
    c.QuickData()
    assert fields(c) == expected(now(c))


@pytest.mark.parametrize("options, width", [("", 2), ("loaded", 3)])
def test_a_binary_stream_with_checksums_carries_the_simulators_values(open_sim, options, width):
    c = open_sim("vary=4," + options)
    set_format(c, 1, 2, True, " ".join(AXES))
    c.StartStreaming()
    last = now(c)
    seen = set()
    high_bytes = set()
    for i in range(300):
        raw = c.ReadStreaming()
        t = now(c)
        # Each record comes at its own time; behind a USB adapter several come in one packet.
        assert t > last or (LINE.startswith("usb") and t == last), i
        last = t
        assert isinstance(raw, bytes)
        # Status byte, six big-endian two's-complement values, checksum of all before it.
        assert len(raw) == 1 + 6 * width + 1, i
        assert raw[-1] == sum(raw[:-1]) & 0xFF, i
        decoded = tuple(int.from_bytes(raw[1 + a * width:1 + (a + 1) * width], "big", signed=True)
                        for a in range(6))
        assert decoded == fields(c), i
        assert received(fields(c), t), (i, fields(c), expected(t))
        assert raw[0] == c.QueryErrorCode() == 0
        seen.add(decoded)
        high_bytes.update(b for b in raw if b >= 0x80)
    assert len(seen) > 50, "the load really moved"
    # Negative values put bytes above 127 on the line: they come through as they are.
    assert high_bytes
    c.StopStreaming()
    # The line is quiet again: a single record and a command go through.
    asked = now(c)
    c.QuickData()
    assert fields(c) == expected(asked)
    assert c.SampleFrequency == 100


@pytest.mark.parametrize("options, ending", [("", b"\r\n"), ("lf=0", b"\r")])
def test_an_ascii_stream_gives_each_line_as_received(open_sim, options, ending):
    c = open_sim("vary=4," + options)
    set_format(c, 0, 2, False, "FX FZ TY")
    c.StartStreaming()
    for i in range(50):
        line = c.ReadStreaming()
        assert line.endswith(ending), i
        values = [int(v) for v in line.decode("ascii").replace(",", " ").split()]
        assert values[0] == c.QueryErrorCode() == 0
        assert tuple(values[1:]) == (c.Fx(), c.Fz(), c.Ty()), i
        assert received(fields(c), now(c), ("FX", "FZ", "TY"), all_axes=False), i
    c.StopStreaming()


def test_a_damaged_record_is_skipped(open_sim):
    c = open_sim("vary=4,bad-checksum=20")
    set_format(c, 1, 0, True, " ".join(AXES))
    c.StartStreaming()
    for i in range(60):
        raw = c.ReadStreaming()
        assert raw[-1] == sum(raw[:-1]) & 0xFF, i
        assert received(fields(c), now(c)), i
    c.StopStreaming()


def test_peaks_follow_the_load(open_sim):
    c = open_sim()
    model = brellix.sim.LastSimModel()
    c.CollectPeaks = True
    c.ClearPeaks()
    counts = [expected(now(c))]
    for load in ([3, -2, 12, 0.25, 0.5, -0.75], [-6, 4, 8, -0.5, 0.1, 0.9], [0, 0, 1, 0, 0, 0]):
        model.SetLoad(load)
        counts.append(expected(now(c)))
        c.TheClock().Pause(0.5)
        c.QuickData()  # the controller samples the load held until now
    c.ReadPeakData()
    lows = tuple(min(column) for column in zip(*counts))
    highs = tuple(max(column) for column in zip(*counts))
    assert (c.MinFx(), c.MinFy(), c.MinFz(), c.MinTx(), c.MinTy(), c.MinTz()) == lows
    assert (c.MaxFx(), c.MaxFy(), c.MaxFz(), c.MaxTx(), c.MaxTy(), c.MaxTz()) == highs
    assert [c.PeakFTData(i) for i in range(1, 13)] == [*lows, *highs]


LINES = ["whole", "uart", "usb:1", "usb:16", "slow:0.5"]


@pytest.mark.parametrize("line", LINES)
@pytest.mark.parametrize("mode", [0, 1])
def test_a_16_bit_controller_without_a_restart_gives_its_values_or_the_format_error(open_sim,
                                                                                   line, mode):
    # Without a restart the object assumes narrow fields; a loaded controller sends wide ones.
    c = open_sim("loaded,line=" + line, reset=False)
    c.DataMode = mode
    model = brellix.sim.LastSimModel()
    for read in ("record", "stream"):
        try:
            if read == "record":
                asked = now(c)
                c.QuickData()
            else:
                c.StartStreaming()
                asked = now(c)
                c.ReadStreaming()
        except brellix.Error as e:
            assert e.number == 0x80040000 + 2485, (line, mode, read, e)
            continue
        finally:
            if read == "stream":
                c.StopStreaming()
        assert fields(c) == expected(asked, AXES), (line, mode, read)
    assert model is not None
