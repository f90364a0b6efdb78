# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Opening, resetting and closing, and the errors of the link with their numbers."""

import pickle
import time

import pytest

import brellix
from sim_values import now


@pytest.mark.parametrize("options, firmware, generation", [
    ("firmware=5.20", 5.2, 0),
    ("firmware=6.01", 6.01, 0),
    ("firmware=6.01,loaded", 6.01, 1),
])
def test_opening_resets_and_learns_the_controller(open_sim, options, firmware, generation):
    c = open_sim(options)
    assert c.IsPortOpen()
    assert c.FirmwareVersion() == firmware
    assert c.ControllerVersion == generation
    # The calibration information of the active frame came with the reset.
    assert c.SerialNumber() != ""
    assert (c.ForceUnits(), c.TorqueUnits(), c.DistanceUnits()) == ("N", "N-m", "m")
    assert c.CountsPerForce() > 0 and c.CountsPerTorque() > 0
    # A reset on request gives the banner as received.
    banner = c.Reset()
    assert isinstance(banner, bytes)
    assert b"Version %.2f" % firmware in banner
    assert banner.endswith(b">")


def test_without_reset_nothing_is_learnt(open_sim):
    c = open_sim("firmware=6.01,loaded", reset=False)
    assert c.IsPortOpen()
    assert c.FirmwareVersion() == 0.0
    assert c.ControllerVersion == 0


def error_of(call):
    with pytest.raises(brellix.Error) as caught:
        call()
    return caught.value


ERROR_CASES = [
    # what, call on a controller that never opened a port, number, description
    ("no port", lambda c: c.SendCommand("SF"), 0x800409AE,
     "No port has been opened successfully."),
    ("no port, record", lambda c: c.QuickData(), 0x800409AE,
     "No port has been opened successfully."),
    ("empty command", lambda c: (c.OpenPort("sim:"), c.SendCommand("")), 0x800409AA,
     "You cannot send an empty command"),
    ("empty command as bytes", lambda c: (c.OpenPort("sim:"), c.SendCommand(b"")), 0x800409AA,
     "You cannot send an empty command"),
    ("missing device", lambda c: c.OpenPort("/dev/brellix-no-such-device"), 0x800409A6,
     "Open Failed on /dev/brellix-no-such-device. There is no such device."),
    ("unknown simulator option", lambda c: c.OpenPort("sim:no-such-option"), 0x800409A6,
     "Open Failed on sim:no-such-option. The simulator options are wrong: "
     "sim option 'no-such-option': unknown option."),
    ("stream not started", lambda c: (c.OpenPort("sim:"), c.ReadStreaming()), 0x800409B0,
     "Streaming not started yet"),
    ("invalid data mode", lambda c: (c.OpenPort("sim:"), setattr(c, "DataMode", 5)), 0x800409AC,
     "5 is not a valid data mode"),
    # A value that does not fit its 16 bits fails before the port is even looked at.
    ("16-bit overflow", lambda c: setattr(c, "SampleFrequency", 40000), 6, "Overflow"),
    ("16-bit overflow of an index", lambda c: c.SensorDataRecord(-32769), 6, "Overflow"),
]


@pytest.mark.parametrize("what, call, number, description", ERROR_CASES,
                         ids=[case[0] for case in ERROR_CASES])
def test_errors_carry_their_numbers(what, call, number, description):
    c = brellix.Controller(virtual_clock=True)
    e = error_of(lambda: call(c))
    assert (e.number, e.description) == (number, description)
    assert isinstance(e, Exception)
    shown = "0x%08X" % number if number >= 0x10000 else str(number)
    assert str(e) == "error %s: %s" % (shown, description)
    # An ordinary exception: it pickles with its number and description.
    # (A run-time error keeps its class of brellix.Error and the matching built-in.)
    again = pickle.loads(pickle.dumps(e))
    assert type(again) is type(e) and isinstance(again, brellix.Error)
    assert (again.number, again.description) == (number, description)


def test_a_silent_controller_fails_in_virtual_time_only(open_sim):
    c = brellix.Controller(virtual_clock=True)
    started = time.monotonic()
    e = error_of(lambda: c.OpenPort("sim:off"))
    assert e.number == 0x800409AD
    assert e.description == "Controller is off or is not responding"
    # The reset waited on the virtual clock: seconds passed there, hardly any here.
    assert now(c) >= 0.35
    assert time.monotonic() - started < 2.0
    # The port stays open, and the record read gives up with the other text.
    assert c.IsPortOpen()
    e = error_of(c.QuickData)
    assert (e.number, e.description) == (0x800409AD, "The Controller is Off or Not Responding")


def test_the_context_manager_closes_the_port():
    with brellix.Controller(virtual_clock=True) as c:
        c.OpenPort("sim:")
        assert c.IsPortOpen()
    assert not c.IsPortOpen()

    # Also when the block fails; the failure goes on.
    with pytest.raises(brellix.Error):
        with brellix.Controller(virtual_clock=True) as c:
            c.OpenPort("sim:")
            c.SendCommand("")
    assert not c.IsPortOpen()
    e = error_of(lambda: c.SendCommand("SF"))
    assert e.number == 0x800409AE


def test_a_refused_setting_sends_nothing(open_sim):
    c = open_sim()
    for value in ('CDA;"CDR', "CDA\rCDR"):
        e = error_of(lambda: setattr(c, "StartUpBuffer", value))
        assert e.number == 0x800409AC
        assert c.Port().InputCount() == 0, "not even an echo came back"
    assert c.StartUpBuffer == ""
