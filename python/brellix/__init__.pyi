# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Drive a six-axis force/torque sensor controller, and read and write calibration files.

    import brellix
    with brellix.Controller() as c:
        c.OpenPort("/dev/ttyUSB0", "9600,n,8,1")   # restarts the controller (ResetOnOpen)
        c.Bias()
        c.QuickData()
        print(c.Fx(), c.Fy(), c.Fz())

The port name "sim:OPTIONS" opens the simulated controller built into this module; with
brellix.Controller(virtual_clock=True) it runs at once (see brellix.sim).

Naming. Members keep their C++ names. A C++ property pair, Name() to read and Name(v) to
write, is the Python property Name (c.DataMode = 1, c.SampleFrequency); accessors that take
readFromController stay methods (c.Fx(readFromController=True)), and so do readers without a
writer (c.FirmwareVersion(), c.version()). An indexed CalvexWriter value is read by
Name(index) and written by SetName(index, value): w.CalibrationMatrix(row, col),
w.SetCalibrationMatrix(row, col, value).

Values. Replies and stream records can hold any byte, so SendCommand, ReadStreaming,
ReadFromPort and Reset return bytes. Other text of the controller and of calibration files is
one byte per character and is given as str decoded as Latin-1; text arguments take str (up to
U+00FF) or bytes. File and port names take str or os.PathLike. An int that does not fit a
16-bit argument is brellix.Error 6, Overflow. Records in bulk come as NumPy arrays, one row
a record (the status code, then FX..TZ): read_records(n), read_calibrated(n) and the
iterator stream_records().

Errors. Every failure of the libraries raises brellix.Error, with .number, .description and
.detail. The platform's run-time errors are also the matching built-in exception: 53 File not
found is a brellix.FileNotFound, caught by except brellix.Error and by except
FileNotFoundError alike (see help(brellix.Error) for the list).

Threads. Calls that wait on the port let other Python threads run. One Controller serves one
call at a time: a second thread's call waits until the first one's is done.
"""

import os
from typing import ClassVar, TypeAlias, TypedDict

import numpy
import numpy.typing

from . import sim as sim

# A file or port name: a str, or a path object.
_StrPath: TypeAlias = str | os.PathLike[str]
# Records as NumPy arrays, one row a record: the status code, then FX..TZ.
_Counts: TypeAlias = numpy.typing.NDArray[numpy.int32]
_Calibrated: TypeAlias = numpy.typing.NDArray[numpy.float64]
# Text of the controller or of a calibration file, one byte a character: a str of characters
# up to U+00FF, or the bytes themselves.
_Text: TypeAlias = str | bytes | bytearray

version: str


class _FlashResult(TypedDict):
    confirmed: bool
    completed: bool
    succeeded: bool
    uploadLog: str | None
    blocksWritten: list[str]
    echoMismatches: list[str]
    readBackDiffered: list[str]


class _MicrocodeBlock(TypedDict):
    code: str
    base: int
    fileBytes: int
    checksum: str
    image: bytes


class _MicrocodeCheck(TypedDict):
    records: int
    skippedBytes: int
    blocks: list[_MicrocodeBlock]


class _PortInfo(TypedDict):
    name: str
    description: str
    transport: str
    usb_vendor_id: int | None
    usb_product_id: int | None
    serial_number: str


class Error(Exception):
    """An error of the controller, the calibration file library or the platform.

    number is the error's number: 0x80040000 + n for the component's own errors (for example
    0x800409AD, "The Controller is Off or Not Responding"; the controller's own error code c is
    n = 2470 + c), or the platform's run-time number (6 Overflow, 9 Subscript out of range, 53
    File not found, ...). description is its text. detail says more about why where the library
    knows it (the file or device concerned, the system's reason, another program holding the
    port), and is empty otherwise; str() shows it after the description.

    The platform's run-time errors are also instances of the matching built-in exception, so
    that both `except brellix.Error` and `except FileNotFoundError` catch a missing file:

        5 InvalidArgument (ValueError)        53 FileNotFound (FileNotFoundError)
        6 Overflow (OverflowError)            57 DeviceIOError (OSError)
        9 SubscriptOutOfRange (IndexError)    61 DiskFull (OSError)
        11 DivisionByZero (ZeroDivisionError) 62 InputPastEndOfFile (EOFError)
        13 TypeMismatch (TypeError)           75 PathFileAccessError (PermissionError)
                                              76 PathNotFound (FileNotFoundError)

    brellix.Error(number, description) makes the class of its number, as OSError does with its
    errno. The OSError ones leave errno, strerror and filename empty: number is the platform's
    run-time number, not the system's errno, and detail says the rest.
    """

    number: int
    description: str
    detail: str

    def __init__(self, number: int, description: str, detail: str = ...) -> None: ...
    @property
    def message(self) -> str:
        """The description, then the detail unless the description ends with it already; after
        a description that is a sentence, the detail is a sentence of its own.
        """


class InvalidArgument(Error, ValueError):
    """Run-time error 5, Invalid procedure call or argument; caught as brellix.Error or as
    ValueError."""


class Overflow(Error, OverflowError):
    """Run-time error 6, Overflow; caught as brellix.Error or as OverflowError."""


class SubscriptOutOfRange(Error, IndexError):
    """Run-time error 9, Subscript out of range; caught as brellix.Error or as IndexError."""


class DivisionByZero(Error, ZeroDivisionError):
    """Run-time error 11, Division by zero; caught as brellix.Error or as ZeroDivisionError."""


class TypeMismatch(Error, TypeError):
    """Run-time error 13, Type mismatch; caught as brellix.Error or as TypeError."""


class FileNotFound(Error, FileNotFoundError):
    """Run-time error 53, File not found; caught as brellix.Error or as FileNotFoundError."""


class DeviceIOError(Error, OSError):
    """Run-time error 57, Device I/O error; caught as brellix.Error or as OSError."""


class DiskFull(Error, OSError):
    """Run-time error 61, Disk full; caught as brellix.Error or as OSError."""


class InputPastEndOfFile(Error, EOFError):
    """Run-time error 62, Input past end of file; caught as brellix.Error or as EOFError."""


class PathFileAccessError(Error, PermissionError):
    """Run-time error 75, Path/File access error; caught as brellix.Error or as PermissionError."""


class PathNotFound(Error, FileNotFoundError):
    """Run-time error 76, Path not found; caught as brellix.Error or as FileNotFoundError."""


class CalibrationResult:
    """What a calibration download or verification came to (Controller.LastCalibrationResult())."""
    @property
    def transferFailed(self) -> bool:
        """A byte of the download came back wrong, an unexpected character arrived, or the
        controller fell silent.
        """
    @property
    def transferLog(self) -> bytes:
        """As bytes. After a download: what the controller sent from the failure on, with a note of
        what went wrong between brackets (empty after a clean download). After a verification on
        its own: the last dump it read. The unlock code shows as **********.
        """
    @property
    def verified(self) -> bool:
        """Every value the verification compared matched the file."""
    @property
    def firstMismatch(self) -> str:
        """The message of the first check that failed; empty when verified."""
    def Succeeded(self) -> bool:
        """The transfer went through and the controller holds what the file says."""


class Controller:
    """One force/torque sensor controller on one serial port.

    Controller(virtual_clock=False, answer_yes=False, repair_file=None)

    The port opens device paths ("/dev/ttyUSB0", a pseudo-terminal), "tcp://host:port" (a serial
    device server speaking raw TCP) and "sim:OPTIONS", the simulated controller built into this
    module ("sim:firmware=5.20,loaded", see brellix.sim). With virtual_clock=True the port and
    the controller share a clock that moves only when something waits on it, so a session with
    the simulated controller runs at once; with a real port it would give up on every reply.

    Questions the library asks (repairs during Reset) are answered without a person: Yes/No
    questions with answer_yes, open-file dialogs with repair_file (None: no file). Each message
    is printed to standard error.

    Used as a context manager, the port is closed when the block ends.
    """
    def __init__(
        self, virtual_clock: bool = ..., answer_yes: bool = ..., repair_file: _StrPath | None = ...
    ) -> None: ...
    def __enter__(self) -> Controller: ...
    def __exit__(self, *args: object) -> bool:
        """Closes the port."""
    def OpenPort(self, portName: _StrPath, options: _Text = ...) -> None:
        """Opens the port (closing one that is open) and, while ResetOnOpen is true, restarts the
        controller (Reset), which blocks for a few seconds on a real line. portName is a device
        ("/dev/ttyUSB0", a pseudo-terminal), "tcp://host:port" or "sim:OPTIONS"; options are the
        line settings, e.g. "9600,n,8,1" (the default when empty). Raises brellix.Error 0x800409A6
        "Open Failed on NAME." with the reason in .detail, 0x800409A7 when another program may be
        using the port, and Reset's errors.
        """
    def ClosePort(self) -> None:
        """Closes the port if it is open; sends nothing, raises nothing."""
    @property
    def TimeOut(self) -> float:
        """The port's read time-out in seconds (0: the default of 0.35 s); every wait for an answer
        ends after at most this long with nothing received.
        """
    @TimeOut.setter
    def TimeOut(self, value: float) -> None: ...
    def Purge(self) -> None:
        """Drops everything waiting in the port's buffers, both ways. Raises 0x800409AE without an
        open port.
        """
    def ReadFromPort(self) -> bytes:
        """Every byte waiting on the port, as bytes, without waiting for more."""
    @property
    def ResetOnOpen(self) -> bool:
        """Whether OpenPort restarts the controller (True on a new object). Without the restart the
        object does not know the firmware generation or the record format.
        """
    @ResetOnOpen.setter
    def ResetOnOpen(self, value: bool) -> None: ...
    @property
    def RestoreMemory(self) -> bool:
        """Whether Reset repairs corrupted memory or microcode with the user's help (True on a new
        object); False makes Reset raise 0x800409B4 on corrupted memory instead.
        """
    @RestoreMemory.setter
    def RestoreMemory(self, value: bool) -> None: ...
    def SendCommand(self, command: _Text, timeOut: float = ...) -> bytes:
        """Sends one command line (str or bytes, without its carriage return) and returns every byte
        received after it, echo, ACK, value and prompt, as bytes. A running stream is stopped first,
        and a waiting monitor report raised; a reply that does not end is asked for again, three
        times at most. A non-zero timeOut is the read time-out in seconds for this call only. Raises
        0x800409AA for an empty command, 0x800409A9 for "QS" and Ctrl-T, brellix.Error 0x800409AD
        when the controller does not answer within the time-out, and 0x80040000 + 2470 + c ("Error
        Message From Controller: ...") when the controller refuses the command with its error code
        c.
        """
    def IsPortOpen(self) -> bool:
        """Whether a port is open. No traffic."""
    def Interrupt(self) -> None:
        """Asks the long write running on this controller (a store of calibration information, a
        download, a verification, a microcode update), or the next one, to stop at its next point
        where the controller is left consistent; it then raises brellix.Error 0x800409BC, whose
        detail says what the controller holds. Call it from another thread than the one that runs
        the write (or from a signal handler there); it sends nothing itself."""
    def Bias(self) -> None:
        """Sends "SB": the present load becomes the zero of every axis, until the next restart."""
    def UnBias(self) -> None:
        """Sends "SU": removes the last bias."""
    def DeleteAllBiases(self) -> None:
        """Sends "SZ": removes every bias the controller holds."""
    def QuickData(self) -> None:
        """Requests one data record (Ctrl-T) and keeps it; Fx() .. Tz() return its fields. Blocks
        until the record is in, at most the time-out. Raises brellix.Error 0x800409AD when the
        controller does not answer within the time-out, 0x800409AF for a binary record with a wrong
        checksum, and 0x800409B5 for a record of another shape than the object expects (data mode,
        type, axes, field widths).
        """
    def Fx(self, readFromController: bool = ...) -> int:
        """FX of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def Fy(self, readFromController: bool = ...) -> int:
        """FY of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def Fz(self, readFromController: bool = ...) -> int:
        """FZ of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def Tx(self, readFromController: bool = ...) -> int:
        """TX of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def Ty(self, readFromController: bool = ...) -> int:
        """TY of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def Tz(self, readFromController: bool = ...) -> int:
        """TZ of the kept record, in counts; with readFromController=True of a fresh one (QuickData
        first). Without it, no traffic.
        """
    def G0(self, readFromController: bool = ...) -> int:
        """Field 1 of the kept record (FX) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def G1(self, readFromController: bool = ...) -> int:
        """Field 2 of the kept record (FY) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def G2(self, readFromController: bool = ...) -> int:
        """Field 3 of the kept record (FZ) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def G3(self, readFromController: bool = ...) -> int:
        """Field 4 of the kept record (TX) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def G4(self, readFromController: bool = ...) -> int:
        """Field 5 of the kept record (TY) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def G5(self, readFromController: bool = ...) -> int:
        """Field 6 of the kept record (TZ) as a 16-bit gauge reading, as Fx(); a value outside
        -32768..32767 raises error 6 (Overflow).
        """
    def QueryErrorCode(self, readFromController: bool = ...) -> int:
        """The status code of the kept record (0: no trouble), as Fx()."""
    def SensorDataRecord(self, index: int, readFromController: bool = ...) -> int:
        """Field index of the kept record, as Fx(): 0 the status code, 1..6 FX..TZ; another index
        raises error 9 (IndexError).
        """
    def StartStreaming(self) -> None:
        """Starts continuous output of records: sends "QS". Raises 0x800409AD when the controller
        does not echo it.
        """
    def ReadStreaming(self) -> bytes:
        """The next record of the stream, kept like QuickData's and returned as received, as bytes.
        Blocks until it is in, at most the time-out; a line of another shape is dropped, a second
        one in a row raises 0x800409B5. Raises 0x800409B0 without StartStreaming, brellix.Error
        0x800409AD when the controller does not answer within the time-out, 0x800409AF for a wrong
        checksum, and the controller's report when it reports in the stream.
        """
    def StopStreaming(self) -> None:
        """Stops the stream: sends "QR" and drops the records still on their way, up to its echo and
        the prompt. Raises 0x800409AD when they do not come.
        """
    def PeakFTData(self, index: int, readFromController: bool = ...) -> int:
        """Peak index of the kept peaks: 1..6 the minima of FX..TZ, 7..12 the maxima; with
        readFromController=True ReadPeakData() first. Another index raises error 9.
        """
    def ReadPeakData(self) -> None:
        """Reads the peaks from the controller: sends "QP" and keeps the values after "Min," and
        "Max,".
        """
    def MinFx(self, readFromController: bool = ...) -> int:
        """The minimum of FX, as PeakFTData(1, readFromController)."""
    def MinFy(self, readFromController: bool = ...) -> int:
        """The minimum of FY, as PeakFTData(2, readFromController)."""
    def MinFz(self, readFromController: bool = ...) -> int:
        """The minimum of FZ, as PeakFTData(3, readFromController)."""
    def MinTx(self, readFromController: bool = ...) -> int:
        """The minimum of TX, as PeakFTData(4, readFromController)."""
    def MinTy(self, readFromController: bool = ...) -> int:
        """The minimum of TY, as PeakFTData(5, readFromController)."""
    def MinTz(self, readFromController: bool = ...) -> int:
        """The minimum of TZ, as PeakFTData(6, readFromController)."""
    def MaxFx(self, readFromController: bool = ...) -> int:
        """The maximum of FX, as PeakFTData(7, readFromController)."""
    def MaxFy(self, readFromController: bool = ...) -> int:
        """The maximum of FY, as PeakFTData(8, readFromController)."""
    def MaxFz(self, readFromController: bool = ...) -> int:
        """The maximum of FZ, as PeakFTData(9, readFromController)."""
    def MaxTx(self, readFromController: bool = ...) -> int:
        """The maximum of TX, as PeakFTData(10, readFromController)."""
    def MaxTy(self, readFromController: bool = ...) -> int:
        """The maximum of TY, as PeakFTData(11, readFromController)."""
    def MaxTz(self, readFromController: bool = ...) -> int:
        """The maximum of TZ, as PeakFTData(12, readFromController)."""
    def ClearPeaks(self) -> None:
        """Sends "SC": clears the controller's peaks."""
    @property
    def DataMode(self) -> int:
        """0: ASCII records (sends "CDA"), 1: binary records ("CDB"). Never read back: the value
        last sent. Another value raises 0x800409AC and sends nothing.
        """
    @DataMode.setter
    def DataMode(self, value: int) -> None: ...
    @property
    def DataType(self) -> int:
        """0: type H (hexadecimal, all axes; sends "CDH"), 1: type D (decimal, all axes; "CDD"), 2:
        type R (the enabled axes; "CDR"). Never read back. Another value raises 0x800409AC and sends
        nothing.
        """
    @DataType.setter
    def DataType(self, value: int) -> None: ...
    @property
    def checkSum(self) -> bool:
        """Whether binary records carry a checksum byte: sends "CDE" or "CDU". Never read back."""
    @checkSum.setter
    def checkSum(self, value: bool) -> None: ...
    @property
    def UseAnalog(self) -> bool:
        """Whether the analog output is on: asks "CA" once, then answers from the cache; sends "CA1"
        or "CA0".
        """
    @UseAnalog.setter
    def UseAnalog(self, value: bool) -> None: ...
    @property
    def CommFastLevel(self) -> int:
        """The fast communication level (0: off): asks "CF" once, then answers from the cache; sends
        "CF" and the level, e.g. "CF2".
        """
    @CommFastLevel.setter
    def CommFastLevel(self, value: int) -> None: ...
    @property
    def lfEnabled(self) -> bool:
        """Whether the controller sends a line feed after every carriage return: asks "CL" once,
        then answers from the cache; sends "CL1" or "CL0".
        """
    @lfEnabled.setter
    def lfEnabled(self, value: bool) -> None: ...
    def EnableAxes(self, axes: _Text) -> None:
        """Enables the axes whose names ("FX" .. "TZ", "FR", "TR", any case) occur in axes; the rest
        go off. Sends "CV" and the mask in hexadecimal.
        """
    def IsEnabled(self, axisName: _Text) -> bool:
        """Whether the axis of that name ("FX" .. "TZ", "FR", "TR", any case) is enabled, as last
        sent; an unknown name is not. No traffic.
        """
    def version(self) -> str:
        """This library's version, "major.minor.patch". No traffic."""
    def FirmwareVersion(self) -> float:
        """The controller's firmware version as the last restart's banner told it (0 before one). No
        traffic.
        """
    @property
    def ControllerVersion(self) -> int:
        """The controller's generation as the last restart told it: 1 a controller of firmware 6.0
        or later whose banner says "Loaded:" (a 16-bit matrix, wide record fields), 0 otherwise.
        Writing only shows a message that it cannot be set.
        """
    @ControllerVersion.setter
    def ControllerVersion(self, value: int) -> None: ...
    @property
    def TempComp(self) -> bool:
        """Temperature compensation: asks "ST" once, then answers from the cache; sends "ST1" or
        "ST0".
        """
    @TempComp.setter
    def TempComp(self, value: bool) -> None: ...
    @property
    def CollectPeaks(self) -> bool:
        """Peak collection: asks "SP"; sends "SP1" or "SP0", after which the next read asks again.
        """
    @CollectPeaks.setter
    def CollectPeaks(self, value: bool) -> None: ...
    @property
    def SensorMonitoring(self) -> bool:
        """Sensor monitoring (the monitor conditions): asks "SM"; sends "SM1" or "SM0". Switching it
        off never raises, also while monitor reports flood the line.
        """
    @SensorMonitoring.setter
    def SensorMonitoring(self, value: bool) -> None: ...
    @property
    def SampleFrequency(self) -> int:
        """The sample frequency: asks "SF"; sends "SF" and the value, after which the next read asks
        again.
        """
    @SampleFrequency.setter
    def SampleFrequency(self, value: int) -> None: ...
    @property
    def SensorAveraging(self) -> int:
        """The number of samples averaged (0: off): asks "SA"; sends "SA" and the value."""
    @SensorAveraging.setter
    def SensorAveraging(self, value: int) -> None: ...
    @property
    def FilterClock(self) -> int:
        """The filter clock setting: asks "FC"; sends "FC" and the value."""
    @FilterClock.setter
    def FilterClock(self, value: int) -> None: ...
    @property
    def StartUpBuffer(self) -> str:
        """The commands the controller runs after every restart, separated by ";": asks "ZC"; sends
        "ZC0," and the text between double quotes. Text holding a double quote or a carriage return
        raises 0x800409AC before anything is sent.
        """
    @StartUpBuffer.setter
    def StartUpBuffer(self, value: _Text) -> None: ...
    def EraseAllMonitorConditions(self) -> None:
        """Erases every monitor condition: sends "MD*", answers its question with "Y" and reads up
        to the prompt. Raises 0x800409AD when the controller does not answer.
        """
    @property
    def ActiveFrame(self) -> int:
        """The active tool frame: asks "TF" once, then answers from the cache. Selecting one sends
        "TF" and the number (nothing when it is the cached one) and reads its calibration
        information, as Reset does.
        """
    @ActiveFrame.setter
    def ActiveFrame(self, value: int) -> None: ...
    def FrameName(self) -> str:
        """The name of the active tool frame: asks "TF" once, then answers from the cache."""
    def DeleteToolFrame(self, index: int) -> None:
        """Sends "TD" and the number: deletes a tool frame until the next restart (StoreRunMemory
        keeps the deletion).
        """
    def StoreRunMemory(self) -> None:
        """Sends "RS": stores the run-time memory (settings, tool frames) in the permanent memory,
        which every restart loads.
        """
    def LoadPermanentMemory(self) -> None:
        """Sends "RL": loads the permanent memory into the run-time memory."""
    def ToolFrameData(self) -> list[float]:
        """The active tool frame's transform as a list: translations X, Y, Z in the calibration's
        distance unit, then rotations X, Y, Z in degrees. Asks "TF" once, then converts the cached
        transform with the calibration information.
        """
    def CreateToolTransform(
        self, index: int, name: _Text, transX: float, transY: float, transZ: float, rotX: float,
        rotY: float, rotZ: float
    ) -> None:
        """Creates tool frame index with a transform in the calibration's units (degrees for the
        rotations): sends "TC" with the frame's line, copies the active frame's calibration
        information to it and stores the run-time memory ("RS"). Needs the restart that told the
        generation (0x800409BA otherwise); a name holding a comma or a control character raises
        0x800409AC before anything is sent.
        """
    def Reset(self) -> bytes:
        """Restarts the controller (Ctrl-W) and brings this object into line with it: forgets the
        cached settings, learns the firmware generation from the banner, applies the start-up
        buffer's data format and reads the active frame's calibration information. Returns the
        banner and the start-up output as bytes. Corrupted memory or microcode is repaired with the
        answers of answer_yes and repair_file while RestoreMemory is true. Raises 0x800409AD when
        nothing answers, 0x800409B4 on corrupted memory with RestoreMemory off, 0x800409B2 when no
        microcode file is given, 0x800409B1 when the calibration information cannot be read.
        """
    def CountsPerForce(self) -> float:
        """Counts per force unit of the active tool frame, read once (at the restart, or when a
        frame is selected) and then answered from the cache: asked with "DX" and "TT" on firmware
        6.0 and later, read through the memory editor ("ED") on older firmware, the rated loads from
        the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def CountsPerTorque(self) -> float:
        """Counts per torque unit of the active tool frame, read once (at the restart, or when a
        frame is selected) and then answered from the cache: asked with "DX" and "TT" on firmware
        6.0 and later, read through the memory editor ("ED") on older firmware, the rated loads from
        the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def MaxForce(self) -> int:
        """The rated force, in the force unit, of the active tool frame, read once (at the restart,
        or when a frame is selected) and then answered from the cache: asked with "DX" and "TT" on
        firmware 6.0 and later, read through the memory editor ("ED") on older firmware, the rated
        loads from the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def MaxTorque(self) -> int:
        """The rated torque, in the torque unit, of the active tool frame, read once (at the
        restart, or when a frame is selected) and then answered from the cache: asked with "DX" and
        "TT" on firmware 6.0 and later, read through the memory editor ("ED") on older firmware, the
        rated loads from the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def SerialNumber(self) -> str:
        """The transducer's serial number of the active tool frame, read once (at the restart, or
        when a frame is selected) and then answered from the cache: asked with "DX" and "TT" on
        firmware 6.0 and later, read through the memory editor ("ED") on older firmware, the rated
        loads from the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def ForceUnits(self) -> str:
        """The force unit ("N", "lbf") of the active tool frame, read once (at the restart, or when
        a frame is selected) and then answered from the cache: asked with "DX" and "TT" on firmware
        6.0 and later, read through the memory editor ("ED") on older firmware, the rated loads from
        the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def TorqueUnits(self) -> str:
        """The torque unit ("N-m", "lbf-in") of the active tool frame, read once (at the restart, or
        when a frame is selected) and then answered from the cache: asked with "DX" and "TT" on
        firmware 6.0 and later, read through the memory editor ("ED") on older firmware, the rated
        loads from the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def DistanceUnits(self) -> str:
        """The distance unit ("m", "in") of the active tool frame, read once (at the restart, or
        when a frame is selected) and then answered from the cache: asked with "DX" and "TT" on
        firmware 6.0 and later, read through the memory editor ("ED") on older firmware, the rated
        loads from the "DS" dump; 0x800409B1 when it cannot be read.
        """
    def calibrationMatrix(self, row: int, col: int) -> float:
        """The calibration matrix entry of axis row (0..5: FX..TZ) and gauge col (0..7), read once
        from the controller's dumps ("DS" or "ds", then "QC") and then answered from the cache;
        other indexes raise error 9.
        """
    def thermistorValue(self) -> int:
        """The transducer's thermistor reading, asked every time: monitoring off, the raw gauge
        channels ("dgn, 8", "dgo, 0") and one decimal record ("qr"), then everything put back as it
        was, also when the reading fails.
        """
    def SetCalvex(self, fileName: _StrPath) -> None:
        """Stores the calibration information of a calibration file (its units, counts per unit and
        serial number) for the active tool frame. Needs the restart that told the generation
        (0x800409BA otherwise). On firmware 6.0 and later the record is one command line and "RS";
        on older firmware it is written byte by byte through the memory editor (about 20 s), and a
        controller that stops answering there raises 0x800409BA.
        """
    def SetCalibrationInfo(
        self, Funits: _Text, Dunits: _Text, ForceCounts: float, TorqueCounts: float,
        SerialNumber: _Text
    ) -> None:
        """Stores calibration information for the active tool frame: the force and distance units
        (the torque unit is force-distance), counts per force and per torque unit and the serial
        number. Firmware 6.0 and later keeps the serial number that a download set. Values the
        record cannot hold raise 0x800409AC before anything is sent. Needs the restart that told the
        generation (0x800409BA otherwise). On firmware 6.0 and later the record is one command line
        and "RS"; on older firmware it is written byte by byte through the memory editor (about 20
        s), and a controller that stops answering there raises 0x800409BA.
        """
    def DownloadMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """Downloads the calibration of a calibration file into tool frame toolFrame (-1: the file's
        own), stores its calibration information, restarts the controller and verifies it. Sends a
        16-bit matrix when the controller takes one and the file's default resolution is not 12. A
        file the controller cannot take raises 0x800409B6 before anything is sent; then the transfer
        sends "CD A", "DGN,6", the unlock code, "DT" or "DF", the matrix, the settings and "RS", and
        blocks for about a minute of the protocol's pauses. A failed transfer or verification raises
        nothing: see LastCalibrationResult().
        """
    def Download12BitMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """As DownloadMatrix, with a matrix of 16-bit integers whatever the controller and the file
        allow.
        """
    def Download16BitMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """As DownloadMatrix, with a 16-bit matrix (single-precision entries) whatever the file
        says; a controller before 6.0 raises 0x800409B3 before anything is sent.
        """
    def Supports16BitMatrix(self) -> bool:
        """Whether the controller takes a 16-bit matrix (firmware 6.0 and later), as the last
        restart told it.
        """
    def VerifyCalibration(self, fileName: _StrPath) -> bool:
        """Compares the controller's calibration with a calibration file; True when every value
        matches. Reads the dumps "DS", "dg", "dd", "tf" and "qc"; a mismatch raises nothing:
        LastCalibrationResult() tells which value did not match.
        """
    def LastCalibrationResult(self) -> CalibrationResult:
        """What the last download or verification came to (a CalibrationResult): neither raises for
        a transfer or a check that failed. No traffic.
        """
    def FlashMicrocode(self, fileName: _StrPath) -> bool:
        """Writes the microcode of a Motorola S-record file to the controller. Reads and checks the
        whole file first (error 1 for a bad checksum, error 9 for a file without data), then asks
        the warning, which must be answered Yes (answer_yes). Sends the unlock code and "FU", writes
        each block with an "FW" line whose characters are echoed and reads it back with "FR",
        logging everything in uploadLog.txt; blocks for seconds per block. Returns True also when
        the warning was declined or a block did not read back equal: LastFlashResult() tells.
        """
    def Port(self) -> SerialPort:
        """The Controller's serial port."""
    def TheClock(self) -> Clock:
        """The Controller's clock."""
    def Ui(self) -> UserInterface:
        """The Controller's user interface."""
    def LastFlashResult(self) -> _FlashResult:
        """What the last FlashMicrocode did, as a dict: confirmed (the warning answered Yes),
        completed (every block written), succeeded (and each read back equal), uploadLog (its
        path, or None), blocksWritten, echoMismatches (blocks with their one tolerated wrong
        echo) and readBackDiffered, each a list of block codes such as "0500".
        """
    def read_records(self, n: int) -> _Counts:
        """The next n records as an (n, 7) int32 NumPy array: the status code, then FX..TZ in
        counts, as Fx() .. Tz() give them. They come from the running stream (StartStreaming);
        when no stream runs, each is requested as QuickData requests it. The last one is kept
        like QuickData's. Other Python threads run while the records are read.
        """
    def read_calibrated(self, n: int) -> _Calibrated:
        """The next n records as read_records reads them, as an (n, 7) float64 NumPy array in
        the calibration's units: the status code, forces divided by CountsPerForce() and torques
        by CountsPerTorque() of the active tool frame (NaN for an axis the record does not
        carry). The counts per unit are those the restart read: asking for them during a stream
        would stop it.
        """
    def stream_records(self, maxRecords: int = ..., calibrated: bool = ...) -> RecordBlocks:
        """An iterator over the running stream (StartStreaming first): each step waits for the
        next record and gives it together with the records already waiting at the port, at most
        maxRecords, as a (k, 7) NumPy array: int32 counts as read_records gives them, or float64
        as read_calibrated gives them when calibrated is true. It ends when the stream is
        stopped.
        """


class RecordBlocks:
    """The iterator of Controller.stream_records: each step gives the records that arrived as
    one NumPy array; the iteration ends when the stream is stopped.
    """
    def __iter__(self) -> RecordBlocks: ...
    def __next__(self) -> _Counts | _Calibrated: ...


class SerialPort:
    """The serial port of a Controller (Controller.Port()). Bytes pass through unchanged; text
    arguments may be str or bytes.
    """
    def Open(self, name: _StrPath, options: _Text = ...) -> int:
        """1: opened; 0: failed; 2: opened, but another application may be using the port."""
    def Close(self) -> None:
        """Closes the port."""
    def PrepareOpen(self, value: int) -> None:
        """Called just before every Open."""
    def SetBufferSizes(self, input: int, output: int) -> None:
        """Called once just after a successful Open."""
    def SetTimeout(self, milliseconds: int) -> None:
        """How long Read and ReadByte wait; 0 is the default of 350 ms."""
    def SetInputMode(self, mode: int) -> None:
        """Kept for the serial control's interface: every mode passes bytes unchanged."""
    def WriteString(self, text: _Text) -> None:
        """Sends text."""
    def WriteChars(self, text: _Text, count: int) -> int:
        """Sends the first count characters; nonzero when sent, 0 when it failed."""
    def WriteByte(self, code: int) -> None:
        """Sends one byte."""
    def InputCount(self) -> int:
        """Bytes waiting to be read, without waiting."""
    def Read(self, count: int) -> bytes:
        """Up to count bytes, waiting at most the time-out in all; fewer when they do not come."""
    def ReadByte(self) -> int:
        """One received byte (0..255), or -1 when nothing arrives within the time-out."""
    def PurgeBuffers(self, flags: int) -> None:
        """Drops everything waiting in the buffers."""


class Clock:
    """The seconds clock of a Controller (Controller.TheClock()); with virtual_clock=True it moves
    only when something waits.
    """
    def Now(self) -> float:
        """Seconds on a clock that never jumps back."""
    def Pause(self, seconds: float) -> None:
        """Waits the given seconds (at once on the virtual clock, which moves on by as much)."""


class MessageButtons:
    """The buttons of a message box."""

    Ok: ClassVar[MessageButtons]
    YesNo: ClassVar[MessageButtons]

    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class MessageIcon:
    """The icon of a message box; None_ is the C++ None."""

    None_: ClassVar[MessageIcon]
    Critical: ClassVar[MessageIcon]
    Exclamation: ClassVar[MessageIcon]
    Information: ClassVar[MessageIcon]
    Question: ClassVar[MessageIcon]

    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class MessageAnswer:
    """The button a message box was answered with."""

    Ok: ClassVar[MessageAnswer]
    Yes: ClassVar[MessageAnswer]
    No: ClassVar[MessageAnswer]

    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class ProgressView:
    """How a long transfer shows its progress."""
    def SetCaption(self, caption: _Text) -> None:
        """The title of the view."""
    def SetLabel(self, text: _Text) -> None:
        """The line of text that says what is being done."""
    def SetMinimum(self, value: float) -> None:
        """The value of an empty bar."""
    def SetMaximum(self, value: float) -> None:
        """The value of a full bar."""
    def SetValue(self, value: float) -> None:
        """Moves the bar to value."""
    def Value(self) -> float:
        """Where the bar stands."""
    def Close(self) -> None:
        """Takes the view away; the transfer is over."""


class UserInterface:
    """The user interface of a Controller (Controller.Ui()): message boxes, the open-file dialog
    and progress views.
    """
    def MessageBox(
        self, text: _Text, title: _Text = ..., buttons: MessageButtons = ...,
        icon: MessageIcon = ...
    ) -> MessageAnswer:
        """Shows a message box; returns the answer."""
    def OpenFile(self, filter: _Text, title: _Text = ..., flags: int = ...) -> str | None:
        """The chosen file's name, or None. filter is "Label|pattern"."""
    def CreateProgressView(self) -> ProgressView:
        """A new progress view."""
    def Yield(self) -> None:
        """Lets the host handle its own events."""


def CheckMicrocode(fileName: _StrPath) -> _MicrocodeCheck:
    """Reads and checks a Motorola S-record file as FlashMicrocode would, without a controller, and
    returns what an update would write: a dict with records (S1 and S2), skippedBytes (data
    below 4000 hex, which no block takes) and blocks in the order written, each a dict with
    code, base, fileBytes, checksum (of its FW line) and image (4096 bytes). A file the update
    would refuse raises the same brellix.Error.
    """

def SetUploadLogFolder(folder: _StrPath) -> None:
    """The folder of the upload log uploadLog.txt for every update of the process; "" goes back to
    the default ($XDG_STATE_HOME/brellix or ~/.local/state/brellix; the build tree's logs/ for a
    library run from its build tree).
    """

def UploadLogFolder() -> str:
    """The folder the upload log goes to."""

class CalvexWriter:
    """The in-memory model of one transducer calibration file (a .dat text file).

    Scalar values are properties of their own name (w.SerialNumber, w.CountsPerForce, ...);
    indexed values are read by Name(index) and written by SetName(index, value), the matrix by
    CalibrationMatrix(row, col) and SetCalibrationMatrix(row, col, value). An index outside its
    range is error 9. Load fills the model from a file, Save writes one.
    """
    def __init__(self) -> None: ...
    def __copy__(self) -> CalvexWriter: ...
    def __deepcopy__(self, memo: dict[int, object]) -> CalvexWriter: ...
    @property
    def PartType(self) -> str:
        """The transducer's type: the first field of the file's first line, up to its first comma.
        """
    @PartType.setter
    def PartType(self, value: _Text) -> None: ...
    @property
    def Time(self) -> float:
        """The date and time of the calibration, as an automation date: days since 30 December 1899
        00:00, the fraction being the time of day. The file keeps it to the minute; Save raises
        error 6 (Overflow) for a date outside the years 100 to 9999.
        """
    @Time.setter
    def Time(self, value: float) -> None: ...
    @property
    def SerialNumber(self) -> str:
        """The transducer's serial number ("Serial #:" on the first line). Load drops the blanks in
        it.
        """
    @SerialNumber.setter
    def SerialNumber(self, value: _Text) -> None: ...
    @property
    def CountsPerForce(self) -> float:
        """Counts per force unit: what a record's force counts are divided by to give the force."""
    @CountsPerForce.setter
    def CountsPerForce(self, value: float) -> None: ...
    @property
    def CountsPerTorque(self) -> float:
        """Counts per torque unit: what a record's torque counts are divided by to give the torque.
        """
    @CountsPerTorque.setter
    def CountsPerTorque(self, value: float) -> None: ...
    @property
    def ForceUnits(self) -> str:
        """The name of the force unit, "N" or "lbf"."""
    @ForceUnits.setter
    def ForceUnits(self, value: _Text) -> None: ...
    @property
    def TorqueUnits(self) -> str:
        """The name of the torque unit, in files the force unit, "-" and the distance unit ("N-m").
        """
    @TorqueUnits.setter
    def TorqueUnits(self, value: _Text) -> None: ...
    @property
    def DistanceUnits(self) -> str:
        """The name of the distance unit, "m" or "in". Load takes it from the torque unit, after its
        "-".
        """
    @DistanceUnits.setter
    def DistanceUnits(self, value: _Text) -> None: ...
    @property
    def SoftwareVersion(self) -> float:
        """The version of the software that wrote the calibration ("Software Ver.")."""
    @SoftwareVersion.setter
    def SoftwareVersion(self, value: float) -> None: ...
    @property
    def MaxForce(self) -> float:
        """The rated force, in the force unit. Load also sets AxisRange 0 to 2 to it (an "Axis
        Ranges" line of the file then overrides them).
        """
    @MaxForce.setter
    def MaxForce(self, value: float) -> None: ...
    @property
    def MaxTorque(self) -> float:
        """The rated torque, in the torque unit. Load also sets AxisRange 3 to 5 to it."""
    @MaxTorque.setter
    def MaxTorque(self, value: float) -> None: ...
    @property
    def Distance(self) -> float:
        """A distance in the distance unit ("Distance =" on line 3)."""
    @Distance.setter
    def Distance(self, value: float) -> None: ...
    @property
    def ToolFrame(self) -> int:
        """The tool frame the calibration is for; a download with tool frame -1 goes into this one.
        0 for older files that leave the line out.
        """
    @ToolFrame.setter
    def ToolFrame(self, value: int) -> None: ...
    @property
    def NumGages(self) -> int:
        """The number of strain gauges of the transducer; 6 for older files that leave the line out.
        """
    @NumGages.setter
    def NumGages(self, value: int) -> None: ...
    @property
    def ToolNumber(self) -> int:
        """The number of the calibration tool ("Tool #")."""
    @ToolNumber.setter
    def ToolNumber(self, value: int) -> None: ...
    @property
    def Description(self) -> str:
        """The free text after the tool number."""
    @Description.setter
    def Description(self, value: _Text) -> None: ...
    @property
    def CalLow(self) -> float:
        """The low calibration load, in the force unit."""
    @CalLow.setter
    def CalLow(self, value: float) -> None: ...
    @property
    def CalMid(self) -> float:
        """The middle calibration load, in the force unit."""
    @CalMid.setter
    def CalMid(self, value: float) -> None: ...
    @property
    def CalHigh(self) -> float:
        """The high calibration load, in the force unit."""
    @CalHigh.setter
    def CalHigh(self, value: float) -> None: ...
    @property
    def CalFZLow(self) -> float:
        """The low calibration load of FZ, in the force unit."""
    @CalFZLow.setter
    def CalFZLow(self, value: float) -> None: ...
    @property
    def CalFZHigh(self) -> float:
        """The high calibration load of FZ, in the force unit."""
    @CalFZHigh.setter
    def CalFZHigh(self, value: float) -> None: ...
    @property
    def VerLow(self) -> float:
        """The low verification load, in the force unit."""
    @VerLow.setter
    def VerLow(self, value: float) -> None: ...
    @property
    def VerMid(self) -> float:
        """The middle verification load, in the force unit."""
    @VerMid.setter
    def VerMid(self, value: float) -> None: ...
    @property
    def VerHigh(self) -> float:
        """The high verification load, in the force unit."""
    @VerHigh.setter
    def VerHigh(self, value: float) -> None: ...
    @property
    def VerFZLow(self) -> float:
        """The low verification load of FZ, in the force unit."""
    @VerFZLow.setter
    def VerFZLow(self, value: float) -> None: ...
    @property
    def VerFZHigh(self) -> float:
        """The high verification load of FZ, in the force unit."""
    @VerFZHigh.setter
    def VerFZHigh(self, value: float) -> None: ...
    @property
    def CountGain(self) -> float:
        """The ADC/DAC count gain ("ADC/DAC Countgain ="); Save writes it only while
        WriteADCCountGain is true.
        """
    @CountGain.setter
    def CountGain(self, value: float) -> None: ...
    @property
    def ThermistorValue(self) -> int:
        """The thermistor reading at calibration, of the temperature compensation data; Save writes
        it only while WriteTempCompInfo is true.
        """
    @ThermistorValue.setter
    def ThermistorValue(self, value: int) -> None: ...
    @property
    def GainSlope(self) -> int:
        """The temperature gain slope, of the temperature compensation data; Save writes it only
        while WriteTempCompInfo is true.
        """
    @GainSlope.setter
    def GainSlope(self, value: int) -> None: ...
    @property
    def WriteADCCountGain(self) -> bool:
        """Whether Save writes the count gain line. No value of the file: Load leaves it as it is
        (False for a new object).
        """
    @WriteADCCountGain.setter
    def WriteADCCountGain(self, value: bool) -> None: ...
    @property
    def WriteTempCompInfo(self) -> bool:
        """Whether Save writes the temperature compensation data (ThermistorValue, GainSlope,
        BiasSlope). No value of the file: Load leaves it as it is (False for a new object), so a
        load and a save of a file that has the data writes it without them unless this is set.
        """
    @WriteTempCompInfo.setter
    def WriteTempCompInfo(self, value: bool) -> None: ...
    @property
    def GainMultiplier(self) -> float:
        """The gain multiplier ("Gain Multiplier ="), written with two decimals."""
    @GainMultiplier.setter
    def GainMultiplier(self, value: float) -> None: ...
    @property
    def HWTempComp(self) -> bool:
        """Whether the hardware compensates temperature ("HW Temp Comp = Yes")."""
    @HWTempComp.setter
    def HWTempComp(self, value: bool) -> None: ...
    @property
    def DefaultResolution(self) -> int:
        """The resolution in bits of the calibration matrix when it is downloaded: 12, or 16 for a
        controller that takes a 16-bit matrix (Controller.DownloadMatrix sends 16 bits unless this
        is 12). Load gives 12 to a file without the line; a new object holds 0.
        """
    @DefaultResolution.setter
    def DefaultResolution(self, value: int) -> None: ...
    def UnbiasedVector(self, index: int) -> int:
        """The unbiased gauge vector, one value per gauge channel, index 0 to 7; another index is
        error 9.
        """
    def SetUnbiasedVector(self, index: int, value: int) -> None:
        """The unbiased gauge vector, one value per gauge channel, index 0 to 7; another index is
        error 9.
        """
    def BiasVectorString(self, index: int) -> int:
        """The bias vector, one value per gauge channel, index 0 to 7; older files hold only the
        first six, and Load leaves 6 and 7 at 0 then.
        """
    def SetBiasVectorString(self, index: int, value: int) -> None:
        """The bias vector, one value per gauge channel, index 0 to 7; older files hold only the
        first six, and Load leaves 6 and 7 at 0 then.
        """
    def BigRodLength(self, index: int) -> float:
        """A length of the big calibration rod: lengths 1 to 3, index 0 to 2."""
    def SetBigRodLength(self, index: int, value: float) -> None:
        """A length of the big calibration rod: lengths 1 to 3, index 0 to 2."""
    def SmallRodLength(self, index: int) -> float:
        """A length of the small calibration rod: lengths 1 and 2, index 0 and 1."""
    def SetSmallRodLength(self, index: int, value: float) -> None:
        """A length of the small calibration rod: lengths 1 and 2, index 0 and 1."""
    def BiasSlope(self, index: int) -> int:
        """The temperature bias slopes, index 0 to 5, of the temperature compensation data; Save
        writes them only while WriteTempCompInfo is true.
        """
    def SetBiasSlope(self, index: int, value: int) -> None:
        """The temperature bias slopes, index 0 to 5, of the temperature compensation data; Save
        writes them only while WriteTempCompInfo is true.
        """
    def AxisRange(self, axis: int) -> float:
        """The range of each axis, axis 0 to 2 the forces, 3 to 5 the torques. Load sets them from
        MaxForce and MaxTorque, then from an "Axis Ranges" line when the file has one.
        """
    def SetAxisRange(self, axis: int, value: float) -> None:
        """The range of each axis, axis 0 to 2 the forces, 3 to 5 the torques. Load sets them from
        MaxForce and MaxTorque, then from an "Axis Ranges" line when the file has one.
        """
    def CalibrationMatrix(self, row: int, col: int) -> float:
        """The calibration matrix entry of axis row (0 to 5: FX, FY, FZ, TX, TY, TZ) and gauge col
        (0 to 7); other indexes are error 9.
        """
    def SetCalibrationMatrix(self, row: int, col: int, value: float) -> None:
        """Sets the calibration matrix entry of axis row (0 to 5) and gauge col (0 to 7); other
        indexes are error 9.
        """
    def Load(self, calFileName: _StrPath) -> None:
        """Fills the model from a calibration file: first resets the values a file provides, then
        reads the header's values in their order and the sections after it, found by their key words
        in any order; a section the file lacks keeps its reset value, so older files load too.
        Raises the platform's error of an open that failed (53 FileNotFound, 75, 76), 13 for a whole
        number that is not one, 6 for one out of range, 62 for a file that ends inside its header or
        a section, each with the file's name in .detail. The values read before a failure stay.
        """
    def Save(self, fileName: _StrPath) -> None:
        """Writes the model to a calibration file in the current format: the whole text is written
        to a temporary file beside the target, which takes its place only once complete, so a Save
        that fails leaves an earlier file of that name as it was and nothing of its own behind.
        Raises 6 for a Time outside the years that can be written, and the platform's error of a
        folder that cannot be written (75, 76), a full disk (61) or a write that failed (57).
        """
    @property
    def MissingValues(self) -> str:
        """What the last Load did not find of the values a download, a verification or a store of
        calibration information needs; empty when it found them all.
        """


def list_ports() -> list[_PortInfo]:
    """The machine's serial ports, sorted by name, as dicts with the keys of brellix --json ports:
    name, description, transport ("native", "usb" or "bluetooth"), usb_vendor_id, usb_product_id
    (None unless a USB adapter) and serial_number. Pseudo-terminals are not listed; they open
    all the same.
    """
