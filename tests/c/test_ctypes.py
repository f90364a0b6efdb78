# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The C interface from Python through ctypes alone, with no compiled glue: each function is
declared from the header's signature, and the controller runs on the simulated controller
inside the library (on the virtual clock) or on brellix-sim."""

import ctypes
import math

import pytest

from conftest import DATA, LIBRARY, LOAD, POWER_ON_RECORD

BRELLIX_OK = 0
BRELLIX_VIRTUAL_CLOCK = 1
BRELLIX_ERROR_DESCRIPTION, BRELLIX_ERROR_DETAIL, BRELLIX_ERROR_MESSAGE = 0, 1, 2
BRELLIX_E_COMMAND_NOT_ALLOWED = 0x800409A9
BRELLIX_E_BUFFER_TOO_SMALL = 0x80040A8C
BRELLIX_E_FILE_NOT_FOUND = 53

Handle = ctypes.c_void_p
Status = ctypes.c_uint32
Size = ctypes.c_size_t


class CalibrationResult(ctypes.Structure):
    _fields_ = [("transfer_failed", ctypes.c_int32), ("verified", ctypes.c_int32),
                ("succeeded", ctypes.c_int32)]


Progress = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_double)

SIGNATURES = {
    "brellix_controller_create": (Status, [ctypes.c_uint32, ctypes.POINTER(Handle)]),
    "brellix_controller_destroy": (None, [Handle]),
    "brellix_open": (Status, [Handle, ctypes.c_char_p, ctypes.c_char_p]),
    "brellix_last_error": (ctypes.c_uint32, [Handle]),
    "brellix_last_error_text": (Status, [Handle, ctypes.c_int, ctypes.c_char_p, Size,
                                         ctypes.POINTER(Size)]),
    "brellix_last_text": (Status, [Handle, ctypes.c_char_p, Size, ctypes.POINTER(Size)]),
    "brellix_send_command": (Status, [Handle, ctypes.c_char_p, ctypes.c_double, ctypes.c_char_p,
                                      Size, ctypes.POINTER(Size)]),
    "brellix_read_record": (Status, [Handle, ctypes.POINTER(ctypes.c_int32)]),
    "brellix_read_calibrated": (Status, [Handle, ctypes.POINTER(ctypes.c_double),
                                         ctypes.POINTER(ctypes.c_int32)]),
    "brellix_stream_start": (Status, [Handle]),
    "brellix_stream_read": (Status, [Handle, ctypes.POINTER(ctypes.c_int32), Size,
                                     ctypes.POINTER(Size)]),
    "brellix_stream_stop": (Status, [Handle]),
    "brellix_download": (Status, [Handle, ctypes.c_char_p, ctypes.c_int16, ctypes.c_int32,
                                  Progress, ctypes.c_void_p, ctypes.POINTER(CalibrationResult)]),
    "brellix_thread_last_error": (ctypes.c_uint32, []),
    "brellix_thread_last_error_text": (Status, [ctypes.c_int, ctypes.c_char_p, Size,
                                                ctypes.POINTER(Size)]),
}


@pytest.fixture(scope="module")
def lib():
    library = ctypes.CDLL(str(LIBRARY))
    for name, (result, arguments) in SIGNATURES.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


def error_text(lib, handle, which=BRELLIX_ERROR_MESSAGE):
    """A text of the controller's last error, the buffer sized as the library says."""
    needed = Size()
    lib.brellix_last_error_text(handle, which, None, 0, ctypes.byref(needed))
    buffer = ctypes.create_string_buffer(needed.value)
    assert lib.brellix_last_error_text(handle, which, buffer, needed.value, None) == BRELLIX_OK
    return buffer.value.decode("latin-1")


@pytest.fixture
def controller(lib):
    """controller(port, flags=virtual clock): an open controller, destroyed with the test."""
    made = []

    def open_(port="sim:", flags=BRELLIX_VIRTUAL_CLOCK):
        handle = Handle()
        assert lib.brellix_controller_create(flags, ctypes.byref(handle)) == BRELLIX_OK
        made.append(handle)
        status = lib.brellix_open(handle, port.encode(), None)
        assert status == BRELLIX_OK, error_text(lib, handle)
        return handle

    yield open_
    for handle in made:
        lib.brellix_controller_destroy(handle)


@pytest.mark.parametrize("on_brellix_sim", [False, True], ids=["sim", "brellix-sim"])
def test_a_record_in_counts_and_in_calibrated_units(lib, controller, on_brellix_sim, request):
    handle = (controller(request.getfixturevalue("device"), flags=0) if on_brellix_sim
              else controller())
    record = (ctypes.c_int32 * 7)()
    assert lib.brellix_read_record(handle, record) == BRELLIX_OK
    assert tuple(record) == POWER_ON_RECORD
    values = (ctypes.c_double * 6)()
    status = ctypes.c_int32(-1)
    assert lib.brellix_read_calibrated(handle, values, ctypes.byref(status)) == BRELLIX_OK
    assert status.value == 0
    assert all(math.isclose(v, load) for v, load in zip(values, LOAD))


def test_a_stream_of_1000_records_into_one_array(lib, controller):
    handle = controller()
    records = (ctypes.c_int32 * (7 * 1000))()
    read = Size()
    assert lib.brellix_stream_start(handle) == BRELLIX_OK
    assert lib.brellix_stream_read(handle, records, 1000, ctypes.byref(read)) == BRELLIX_OK
    assert lib.brellix_stream_stop(handle) == BRELLIX_OK
    assert read.value == 1000
    rows = [tuple(records[7 * i:7 * i + 7]) for i in range(1000)]
    assert rows == [POWER_ON_RECORD] * 1000


def test_a_download_on_the_virtual_clock_reports_its_progress(lib, controller):
    handle = controller()
    seen = []
    progress = Progress(lambda user, label, fraction: seen.append((label.decode(), fraction)))
    result = CalibrationResult(-1, -1, -1)
    path = str(DATA / "FT12345.dat").encode()
    status = lib.brellix_download(handle, path, -1, 0, progress, None, ctypes.byref(result))
    assert status == BRELLIX_OK, error_text(lib, handle)
    assert (result.transfer_failed, result.verified, result.succeeded) == (0, 1, 1)
    fractions = [fraction for _, fraction in seen]
    assert fractions and all(0.0 <= f <= 1.0 for f in fractions)
    assert max(fractions) == 1.0
    assert all(label for label, _ in seen)

    missing = str(DATA / "no-such-file.dat").encode()
    status = lib.brellix_download(handle, missing, -1, 0, Progress(), None, ctypes.byref(result))
    assert status == BRELLIX_E_FILE_NOT_FOUND
    assert "no-such-file.dat" in error_text(lib, handle)


def test_a_refused_command_tells_its_number_and_text(lib, controller):
    handle = controller()
    reply = ctypes.create_string_buffer(64)
    status = lib.brellix_send_command(handle, b"QS", 0.0, reply, len(reply), None)
    assert status == BRELLIX_E_COMMAND_NOT_ALLOWED
    assert lib.brellix_last_error(handle) == status
    assert lib.brellix_thread_last_error() == status
    assert error_text(lib, handle, BRELLIX_ERROR_DESCRIPTION) == (
        "The commands 'QS' and '^T'(ascii 20) are not allowed by this method.")
    thread_text = ctypes.create_string_buffer(256)
    assert lib.brellix_thread_last_error_text(BRELLIX_ERROR_MESSAGE, thread_text, 256,
                                              None) == BRELLIX_OK
    assert thread_text.value.decode() == error_text(lib, handle)


def test_a_reply_too_long_for_the_buffer_is_kept_whole(lib, controller):
    handle = controller()
    small = ctypes.create_string_buffer(4)
    needed = Size()
    status = lib.brellix_send_command(handle, b"SF", 0.0, small, len(small), ctypes.byref(needed))
    assert status == BRELLIX_E_BUFFER_TOO_SMALL
    assert small.value == b"SF\r"
    whole = ctypes.create_string_buffer(needed.value)
    assert lib.brellix_last_text(handle, whole, needed.value, None) == BRELLIX_OK
    assert whole.raw[:needed.value - 1] == b"SF\r\n\x06100\r\n\x06\r\n>"
