# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The platform's run-time errors are brellix.Error and the matching built-in exception at once,
so that a script may catch either; the component's own errors are brellix.Error only."""

import errno
import pickle
import shutil

import pytest

import brellix

SEEDS = __import__("pathlib").Path(__file__).parents[1] / "fuzz" / "corpus" / "load"

# number, class, built-in
CLASSES = [
    (5, brellix.InvalidArgument, ValueError),
    (6, brellix.Overflow, OverflowError),
    (9, brellix.SubscriptOutOfRange, IndexError),
    (11, brellix.DivisionByZero, ZeroDivisionError),
    (13, brellix.TypeMismatch, TypeError),
    (53, brellix.FileNotFound, FileNotFoundError),
    (57, brellix.DeviceIOError, OSError),
    (61, brellix.DiskFull, OSError),
    (62, brellix.InputPastEndOfFile, EOFError),
    (75, brellix.PathFileAccessError, PermissionError),
    (76, brellix.PathNotFound, FileNotFoundError),
]


@pytest.mark.parametrize("number, cls, builtin", CLASSES, ids=[c.__name__ for _, c, _ in CLASSES])
def test_an_error_of_a_run_time_number_is_also_its_built_in(number, cls, builtin):
    e = brellix.Error(number, brellix.Error.__name__, "why")
    assert type(e) is cls and isinstance(e, brellix.Error) and isinstance(e, builtin)
    assert (e.number, e.description, e.detail) == (number, "Error", "why")
    assert str(e) == f"error {number}: Error: why"
    # The class keeps its number through pickling, and made by name it is the same.
    again = pickle.loads(pickle.dumps(e))
    assert type(again) is cls and (again.number, again.detail) == (number, "why")
    assert type(cls(number, "x")) is cls


@pytest.mark.parametrize("number", [0x800409AD, 0x80040A0C, 1, 429])
def test_other_numbers_are_brellix_error_only(number):
    e = brellix.Error(number, "x")
    assert type(e) is brellix.Error
    assert not isinstance(e, (OSError, ValueError, TypeError, LookupError, ArithmeticError,
                              EOFError))


def test_os_errors_do_not_pass_the_run_time_number_off_as_errno():
    e = brellix.Error(53, "File not found", "/data/FT1234.dat")
    assert (e.errno, e.strerror, e.filename) == (None, None, None)
    assert e.args == (53, "File not found", "/data/FT1234.dat")
    assert errno.errorcode.get(53) != "ENOENT"  # what errno 53 would have claimed


def caught(call, builtin):
    """The exception `call` raises, caught as the built-in alone."""
    try:
        call()
    except builtin as e:
        assert isinstance(e, brellix.Error)
        return e
    pytest.fail(f"{call} raised nothing")


def test_the_libraries_raise_them(tmp_path):
    w = brellix.CalvexWriter()
    truncated = tmp_path / "truncated.dat"
    shutil.copy(SEEDS / "truncated.dat", truncated)
    cases = [
        (lambda: w.CalibrationMatrix(6, 0), IndexError, 9),
        (lambda: w.SetBiasSlope(0, -32769), OverflowError, 6),
        (lambda: w.Load(tmp_path / "missing.dat"), FileNotFoundError, 53),
        (lambda: w.Load(tmp_path / "no-such-folder" / "x.dat"), FileNotFoundError, 76),
        (lambda: w.Load(truncated), EOFError, 62),
        (lambda: w.Load(tmp_path), PermissionError, 75),  # a folder is no file to read
        (lambda: w.Save(tmp_path / "no-such-folder" / "x.dat"), OSError, 76),
    ]
    for call, builtin, number in cases:
        e = caught(call, builtin)
        assert e.number == number, (builtin, e)


def test_the_controllers_own_errors_are_not_built_ins(open_sim):
    c = open_sim()
    with pytest.raises(brellix.Error) as error:
        c.SendCommand("XY")
    assert type(error.value) is brellix.Error and error.value.number == 0x80040A0B
    c.ClosePort()
    # An int too large for a 16-bit argument, from the controller's side too.
    c = open_sim()
    e = caught(lambda: setattr(c, "SampleFrequency", 1 << 15), OverflowError)
    assert e.number == 6
