# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix.Error carries the library's detail beside its number and description: the reason of
a failed open, what came instead of a record, the file concerned."""

import pickle

import pytest

import brellix


def error_of(call):
    with pytest.raises(brellix.Error) as caught:
        call()
    return caught.value


def test_a_failed_open_says_why_in_the_description_and_the_detail():
    c = brellix.Controller(virtual_clock=True)
    e = error_of(lambda: c.OpenPort("/dev/brellix-no-such-device"))
    assert e.number == 0x800409A6
    assert e.description == "Open Failed on /dev/brellix-no-such-device. There is no such device."
    assert e.detail == "There is no such device."
    # Shown once, not twice.
    assert str(e) == "error 0x800409A6: " + e.description
    assert e.message == e.description


def test_a_record_of_another_shape_is_refused_with_what_came(open_sim):
    # A 16-bit controller read without the restart that tells its generation.
    c = open_sim("loaded", reset=False)
    e = error_of(c.QuickData)
    assert e.number == 0x800409B5
    assert e.description.startswith(
        "The data record does not match the data format this object assumes (ASCII, data type R,"
        " axes FX FY FZ TX TY TZ, narrow fields).")
    assert e.detail.startswith("received a record of 6 fields 8 characters wide")
    assert str(e) == "error 0x800409B5: %s R%s" % (e.description, e.detail[1:])
    assert (c.Fx(), c.Ty(), c.Tz()) == (0, 0, 0)
    # After the restart the same controller reads.
    c.Reset()
    c.QuickData()
    assert c.Tz() != 0


def test_a_file_error_names_the_file(tmp_path):
    w = brellix.CalvexWriter()
    missing = tmp_path / "x.dat"
    e = error_of(lambda: w.Load(missing))
    assert (e.number, e.description, e.detail) == (53, "File not found", str(missing))
    assert str(e) == "error 53: File not found: %s" % missing

    notes = tmp_path / "notes.txt"
    notes.write_text("Shopping: eggs, milk, 99999999999 apples\n")
    e = error_of(lambda: w.Load(notes))
    assert e.detail == "%s is not a calibration file: its header does not read as one" % notes


def test_an_error_without_a_detail_is_shown_as_before():
    c = brellix.Controller(virtual_clock=True)
    e = error_of(lambda: c.SendCommand("SF"))
    assert (e.description, e.detail) == ("No port has been opened successfully.", "")
    assert str(e) == "error 0x800409AE: No port has been opened successfully."


def test_the_detail_survives_pickling_and_may_be_given_by_scripts():
    c = brellix.Controller(virtual_clock=True)
    e = error_of(lambda: c.OpenPort("sim:no-such-option"))
    again = pickle.loads(pickle.dumps(e))
    assert (again.number, again.description, again.detail) == (e.number, e.description, e.detail)
    assert "'no-such-option': unknown option" in again.detail
    own = brellix.Error(0x800409AD, "The Controller is Off or Not Responding")
    assert own.detail == "" and str(own).endswith("Not Responding")
    with_detail = brellix.Error(53, "File not found", "/data/FT1234.dat")
    assert str(with_detail) == "error 53: File not found: /data/FT1234.dat"
