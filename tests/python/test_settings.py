# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Settings written through the Python properties and read back from the controller."""

import pytest

import brellix

SETTINGS = [
    # property, value written, value the controller starts with
    ("TempComp", True, False),
    ("CollectPeaks", True, False),
    ("SampleFrequency", 500, 100),
    ("SensorAveraging", 4, 0),
    ("FilterClock", 3, None),
    ("StartUpBuffer", "CDA;CDR", ""),
]


def test_each_setting_is_read_back_from_the_controller(open_sim):
    c = open_sim()
    for name, value, start in SETTINGS:
        if start is not None:
            assert getattr(c, name) == start, name
        setattr(c, name, value)
    c.StoreRunMemory()
    # The restart forgets every cached value, and the controller keeps what was stored.
    c.Reset()
    for name, value, _ in SETTINGS:
        assert getattr(c, name) == value, name


def test_the_permanent_memory_is_loaded_back(open_sim):
    c = open_sim()
    c.TempComp = True
    c.StoreRunMemory()
    c.TempComp = False
    assert b"disabled" in c.SendCommand("ST")
    c.LoadPermanentMemory()
    assert c.TempComp is True
    assert b"enabled" in c.SendCommand("ST")


def test_replies_are_bytes_as_received(open_sim):
    c = open_sim()
    # A query in ASCII: its echo, ACK, the value, the line end, ACK and the prompt.
    assert c.SendCommand("SF") == b"SF\r\n\x06100\r\n\x06\r\n>"
    assert c.SendCommand(b"SF") == c.SendCommand(bytearray(b"SF"))
    # In binary the value is two raw bytes; 1234 is 0x04 0xD2, a byte no text encoding keeps.
    c.DataMode = 1
    c.SampleFrequency = 1234
    assert c.SendCommand("SF") == b"SF\r\x06\x04\xd2 \r\n\x06\r\n>"
    assert c.SampleFrequency == 1234


def test_text_is_one_byte_per_character(open_sim):
    c = open_sim()
    # A character past U+00FF has no byte: nothing is sent.
    with pytest.raises(UnicodeEncodeError):
        c.SendCommand("SF\u20ac")
    assert c.Port().InputCount() == 0
    # Latin-1 characters are single bytes on the line, and come back as the same characters.
    c.SendCommand("TC1, T\xe4L, 0, 0, 100, 0, 0, 0")
    c.ActiveFrame = 1
    assert c.ActiveFrame == 1
    assert c.FrameName() == "T\xe4L"


def test_what_was_read_from_the_port_is_bytes(open_sim):
    c = open_sim()
    port = c.Port()
    port.WriteString("SF\r")
    c.TheClock().Pause(0.1)
    waiting = port.InputCount()
    assert waiting > 0
    assert c.ReadFromPort() == b"SF\r\n\x06100\r\n\x06\r\n>"
    assert port.InputCount() == 0
    # Nothing more comes: a byte read gives up after the time-out.
    c.TimeOut = 0.5
    assert c.TimeOut == 0.5
    before = c.TheClock().Now()
    assert port.ReadByte() == -1
    assert c.TheClock().Now() - before == pytest.approx(0.5)


def test_data_format_properties_keep_what_was_sent(open_sim):
    c = open_sim()
    assert (c.DataMode, c.DataType, c.checkSum) == (0, 2, False)
    c.DataMode, c.DataType, c.checkSum = 1, 0, True
    assert (c.DataMode, c.DataType, c.checkSum) == (1, 0, True)
    c.EnableAxes("FX TZ")
    assert [c.IsEnabled(a) for a in ("FX", "FY", "TZ")] == [True, False, True]
    assert c.lfEnabled is True
    c.lfEnabled = False
    assert c.lfEnabled is False
    assert c.SendCommand("SF").count(b"\n") == 0
