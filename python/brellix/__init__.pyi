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
        controller. options are the line settings, e.g. "9600,n,8,1".
        """
    def ClosePort(self) -> None:
        """Closes the port if it is open."""
    @property
    def TimeOut(self) -> float:
        """The port's read time-out in seconds (0: the default of 0.35 s)."""
    @TimeOut.setter
    def TimeOut(self, value: float) -> None: ...
    def Purge(self) -> None:
        """Drops everything waiting in the port's buffers."""
    def ReadFromPort(self) -> bytes:
        """Every byte waiting on the port, as bytes, without waiting."""
    @property
    def ResetOnOpen(self) -> bool:
        """Whether OpenPort restarts the controller."""
    @ResetOnOpen.setter
    def ResetOnOpen(self, value: bool) -> None: ...
    @property
    def RestoreMemory(self) -> bool:
        """Whether Reset repairs corrupted memory or microcode."""
    @RestoreMemory.setter
    def RestoreMemory(self, value: bool) -> None: ...
    def SendCommand(self, command: _Text, timeOut: float = ...) -> bytes:
        """Sends one command line (str or bytes, without its carriage return) and returns every
        byte received after it, as bytes. A non-zero timeOut is the read time-out in seconds for
        this call only.
        """
    def IsPortOpen(self) -> bool:
        """Whether a port is open."""
    def Interrupt(self) -> None:
        """Asks the long write running on this controller (a store of calibration information, a
        download, a verification, a microcode update), or the next one, to stop at its next point
        where the controller is left consistent; it then raises brellix.Error 0x800409BC, whose
        detail says what the controller holds. Call it from another thread than the one that runs
        the write (or from a signal handler there); it sends nothing itself."""
    def Bias(self) -> None:
        """Takes the present load as the zero of every axis."""
    def UnBias(self) -> None:
        """Removes the last bias."""
    def DeleteAllBiases(self) -> None:
        """Removes every bias."""
    def QuickData(self) -> None:
        """Requests one data record and keeps it; Fx() .. Tz() return its fields."""
    def Fx(self, readFromController: bool = ...) -> int:
        """FX of the kept record, in counts."""
    def Fy(self, readFromController: bool = ...) -> int:
        """FY of the kept record, in counts."""
    def Fz(self, readFromController: bool = ...) -> int:
        """FZ of the kept record, in counts."""
    def Tx(self, readFromController: bool = ...) -> int:
        """TX of the kept record, in counts."""
    def Ty(self, readFromController: bool = ...) -> int:
        """TY of the kept record, in counts."""
    def Tz(self, readFromController: bool = ...) -> int:
        """TZ of the kept record, in counts."""
    def G0(self, readFromController: bool = ...) -> int:
        """Gauge 0 of the kept record."""
    def G1(self, readFromController: bool = ...) -> int:
        """Gauge 1 of the kept record."""
    def G2(self, readFromController: bool = ...) -> int:
        """Gauge 2 of the kept record."""
    def G3(self, readFromController: bool = ...) -> int:
        """Gauge 3 of the kept record."""
    def G4(self, readFromController: bool = ...) -> int:
        """Gauge 4 of the kept record."""
    def G5(self, readFromController: bool = ...) -> int:
        """Gauge 5 of the kept record."""
    def QueryErrorCode(self, readFromController: bool = ...) -> int:
        """The status code of the kept record."""
    def SensorDataRecord(self, index: int, readFromController: bool = ...) -> int:
        """Field index of the kept record: 0 the status code, 1..6 FX..TZ."""
    def StartStreaming(self) -> None:
        """Starts continuous output of records."""
    def ReadStreaming(self) -> bytes:
        """The next record of the stream, kept like QuickData's and returned as received, as bytes.
        """
    def StopStreaming(self) -> None:
        """Stops continuous output."""
    def PeakFTData(self, index: int, readFromController: bool = ...) -> int:
        """Peak index: 1..6 the minima of FX..TZ, 7..12 the maxima."""
    def ReadPeakData(self) -> None:
        """Reads the peaks from the controller."""
    def MinFx(self, readFromController: bool = ...) -> int:
        """The minimum of FX."""
    def MinFy(self, readFromController: bool = ...) -> int:
        """The minimum of FY."""
    def MinFz(self, readFromController: bool = ...) -> int:
        """The minimum of FZ."""
    def MinTx(self, readFromController: bool = ...) -> int:
        """The minimum of TX."""
    def MinTy(self, readFromController: bool = ...) -> int:
        """The minimum of TY."""
    def MinTz(self, readFromController: bool = ...) -> int:
        """The minimum of TZ."""
    def MaxFx(self, readFromController: bool = ...) -> int:
        """The maximum of FX."""
    def MaxFy(self, readFromController: bool = ...) -> int:
        """The maximum of FY."""
    def MaxFz(self, readFromController: bool = ...) -> int:
        """The maximum of FZ."""
    def MaxTx(self, readFromController: bool = ...) -> int:
        """The maximum of TX."""
    def MaxTy(self, readFromController: bool = ...) -> int:
        """The maximum of TY."""
    def MaxTz(self, readFromController: bool = ...) -> int:
        """The maximum of TZ."""
    def ClearPeaks(self) -> None:
        """Clears the controller's peaks."""
    @property
    def DataMode(self) -> int:
        """0: ASCII records, 1: binary records. Never read back: the value last sent."""
    @DataMode.setter
    def DataMode(self, value: int) -> None: ...
    @property
    def DataType(self) -> int:
        """0: type H (hexadecimal, all axes), 1: type D (decimal, all axes), 2: type R (the enabled
        axes). Never read back.
        """
    @DataType.setter
    def DataType(self, value: int) -> None: ...
    @property
    def checkSum(self) -> bool:
        """Whether binary records carry a checksum byte. Never read back."""
    @checkSum.setter
    def checkSum(self, value: bool) -> None: ...
    @property
    def UseAnalog(self) -> bool:
        """Whether the analog output is on; asked of the controller once, then cached."""
    @UseAnalog.setter
    def UseAnalog(self, value: bool) -> None: ...
    @property
    def CommFastLevel(self) -> int:
        """The fast communication level; asked once, then cached."""
    @CommFastLevel.setter
    def CommFastLevel(self, value: int) -> None: ...
    @property
    def lfEnabled(self) -> bool:
        """Whether the controller sends a line feed after every carriage return; asked once, then
        cached.
        """
    @lfEnabled.setter
    def lfEnabled(self, value: bool) -> None: ...
    def EnableAxes(self, axes: _Text) -> None:
        """Enables the axes whose names ("FX" .. "TZ", "FR", "TR") occur in axes; the rest go off.
        """
    def IsEnabled(self, axisName: _Text) -> bool:
        """Whether the axis of that name is enabled."""
    def version(self) -> str:
        """This library's version, "major.minor.patch"."""
    def FirmwareVersion(self) -> float:
        """The controller's firmware version, learnt by Reset."""
    @property
    def ControllerVersion(self) -> int:
        """The controller's generation, learnt by Reset: 0 the older, 1 the newer. Writing only
        shows a message that it cannot be set.
        """
    @ControllerVersion.setter
    def ControllerVersion(self, value: int) -> None: ...
    @property
    def TempComp(self) -> bool:
        """Temperature compensation; asked once, then cached."""
    @TempComp.setter
    def TempComp(self, value: bool) -> None: ...
    @property
    def CollectPeaks(self) -> bool:
        """Peak collection; writing forgets the cache."""
    @CollectPeaks.setter
    def CollectPeaks(self, value: bool) -> None: ...
    @property
    def SensorMonitoring(self) -> bool:
        """Sensor monitoring; switching it off never raises."""
    @SensorMonitoring.setter
    def SensorMonitoring(self, value: bool) -> None: ...
    @property
    def SampleFrequency(self) -> int:
        """The sample frequency in Hz; writing forgets the cache."""
    @SampleFrequency.setter
    def SampleFrequency(self, value: int) -> None: ...
    @property
    def SensorAveraging(self) -> int:
        """The number of samples averaged (0: off)."""
    @SensorAveraging.setter
    def SensorAveraging(self, value: int) -> None: ...
    @property
    def FilterClock(self) -> int:
        """The filter clock setting."""
    @FilterClock.setter
    def FilterClock(self, value: int) -> None: ...
    @property
    def StartUpBuffer(self) -> str:
        """The commands the controller runs after every restart, separated by ";". Text holding a
        double quote or a carriage return is refused.
        """
    @StartUpBuffer.setter
    def StartUpBuffer(self, value: _Text) -> None: ...
    def EraseAllMonitorConditions(self) -> None:
        """Erases every monitor condition."""
    @property
    def ActiveFrame(self) -> int:
        """The active tool frame; selecting one reads its calibration information."""
    @ActiveFrame.setter
    def ActiveFrame(self, value: int) -> None: ...
    def FrameName(self) -> str:
        """The name of the active tool frame."""
    def DeleteToolFrame(self, index: int) -> None:
        """Deletes a tool frame."""
    def StoreRunMemory(self) -> None:
        """Stores the run-time memory in the permanent memory."""
    def LoadPermanentMemory(self) -> None:
        """Loads the permanent memory into the run-time memory."""
    def ToolFrameData(self) -> list[float]:
        """The active tool frame's transform as a list: translations X, Y, Z in the calibration's
        distance unit, then rotations X, Y, Z in degrees. Read once from the controller, then
        rescaled from the cache.
        """
    def CreateToolTransform(
        self, index: int, name: _Text, transX: float, transY: float, transZ: float, rotX: float,
        rotY: float, rotZ: float
    ) -> None:
        """Creates tool frame index with a transform in the calibration's units (degrees for the
        rotations), copies the active frame's calibration information to it and stores the
        run-time memory. A name holding a comma or a control character is refused.
        """
    def Reset(self) -> bytes:
        """Restarts the controller and brings this object into line with it; returns the banner and
        the start-up output as bytes.
        """
    def CountsPerForce(self) -> float:
        """Counts per force unit."""
    def CountsPerTorque(self) -> float:
        """Counts per torque unit."""
    def MaxForce(self) -> int:
        """The rated force."""
    def MaxTorque(self) -> int:
        """The rated torque."""
    def SerialNumber(self) -> str:
        """The transducer's serial number."""
    def ForceUnits(self) -> str:
        """The force unit, e.g. "N"."""
    def TorqueUnits(self) -> str:
        """The torque unit, e.g. "N-m"."""
    def DistanceUnits(self) -> str:
        """The distance unit, e.g. "m"."""
    def calibrationMatrix(self, row: int, col: int) -> float:
        """The calibration matrix entry of axis row (0..5: FX..TZ) and gauge col (0..7), read once
        from the controller, then cached.
        """
    def thermistorValue(self) -> int:
        """The transducer's thermistor reading, asked of the controller every time."""
    def SetCalvex(self, fileName: _StrPath) -> None:
        """Stores the calibration information of a calibration file for the active tool frame."""
    def SetCalibrationInfo(
        self, Funits: _Text, Dunits: _Text, ForceCounts: float, TorqueCounts: float,
        SerialNumber: _Text
    ) -> None:
        """Stores calibration information for the active tool frame: the force and distance units
        (the torque unit is force-distance), counts per force and per torque unit and the serial
        number. Controllers with firmware 6.0 or later keep the transducer's serial number that
        a download set.
        """
    def DownloadMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """Downloads the calibration of a calibration file into tool frame toolFrame (-1: the
        file's own), stores its calibration information, restarts the controller and verifies
        it. A failed transfer or verification raises nothing: see LastCalibrationResult().
        """
    def Download12BitMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """Downloads the calibration of a calibration file as a matrix of 16-bit integers, whatever
        the controller supports.
        """
    def Download16BitMatrix(self, fileName: _StrPath, toolFrame: int = ...) -> None:
        """Downloads the calibration of a calibration file as a 16-bit matrix (single-precision
        entries); a controller without 16-bit support refuses it before anything is sent.
        """
    def Supports16BitMatrix(self) -> bool:
        """Whether the controller takes a 16-bit matrix (firmware 6.0 or later), learnt by Reset."""
    def VerifyCalibration(self, fileName: _StrPath) -> bool:
        """Compares the controller's calibration with a calibration file; True when every value
        matches. LastCalibrationResult() tells which value did not.
        """
    def LastCalibrationResult(self) -> CalibrationResult:
        """What the last download or verification came to (a CalibrationResult): neither raises for
        a transfer or a check that failed.
        """
    def FlashMicrocode(self, fileName: _StrPath) -> bool:
        """Writes the microcode of a Motorola S-record file to the controller, after a warning that
        must be answered Yes (answer_yes), and logs it in uploadLog.txt. Returns True also when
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
        """The part type."""
    @PartType.setter
    def PartType(self, value: _Text) -> None: ...
    @property
    def Time(self) -> float:
        """The calibration's date: days since 30 December 1899 00:00, the fraction being the time
        of day.
        """
    @Time.setter
    def Time(self, value: float) -> None: ...
    @property
    def SerialNumber(self) -> str:
        """The transducer's serial number."""
    @SerialNumber.setter
    def SerialNumber(self, value: _Text) -> None: ...
    @property
    def CountsPerForce(self) -> float:
        """Counts per force unit."""
    @CountsPerForce.setter
    def CountsPerForce(self, value: float) -> None: ...
    @property
    def CountsPerTorque(self) -> float:
        """Counts per torque unit."""
    @CountsPerTorque.setter
    def CountsPerTorque(self, value: float) -> None: ...
    @property
    def ForceUnits(self) -> str:
        """The force unit."""
    @ForceUnits.setter
    def ForceUnits(self, value: _Text) -> None: ...
    @property
    def TorqueUnits(self) -> str:
        """The torque unit."""
    @TorqueUnits.setter
    def TorqueUnits(self, value: _Text) -> None: ...
    @property
    def DistanceUnits(self) -> str:
        """The distance unit."""
    @DistanceUnits.setter
    def DistanceUnits(self, value: _Text) -> None: ...
    @property
    def SoftwareVersion(self) -> float:
        """The version of the software that wrote the calibration."""
    @SoftwareVersion.setter
    def SoftwareVersion(self, value: float) -> None: ...
    @property
    def MaxForce(self) -> float:
        """The rated force."""
    @MaxForce.setter
    def MaxForce(self, value: float) -> None: ...
    @property
    def MaxTorque(self) -> float:
        """The rated torque."""
    @MaxTorque.setter
    def MaxTorque(self, value: float) -> None: ...
    @property
    def Distance(self) -> float:
        """The distance."""
    @Distance.setter
    def Distance(self, value: float) -> None: ...
    @property
    def ToolFrame(self) -> int:
        """The tool frame the calibration belongs to."""
    @ToolFrame.setter
    def ToolFrame(self, value: int) -> None: ...
    @property
    def NumGages(self) -> int:
        """The number of gauges."""
    @NumGages.setter
    def NumGages(self, value: int) -> None: ...
    @property
    def ToolNumber(self) -> int:
        """The tool number."""
    @ToolNumber.setter
    def ToolNumber(self, value: int) -> None: ...
    @property
    def Description(self) -> str:
        """The description."""
    @Description.setter
    def Description(self, value: _Text) -> None: ...
    @property
    def CalLow(self) -> float:
        """Calibration, low."""
    @CalLow.setter
    def CalLow(self, value: float) -> None: ...
    @property
    def CalMid(self) -> float:
        """Calibration, mid."""
    @CalMid.setter
    def CalMid(self, value: float) -> None: ...
    @property
    def CalHigh(self) -> float:
        """Calibration, high."""
    @CalHigh.setter
    def CalHigh(self, value: float) -> None: ...
    @property
    def CalFZLow(self) -> float:
        """Calibration of FZ, low."""
    @CalFZLow.setter
    def CalFZLow(self, value: float) -> None: ...
    @property
    def CalFZHigh(self) -> float:
        """Calibration of FZ, high."""
    @CalFZHigh.setter
    def CalFZHigh(self, value: float) -> None: ...
    @property
    def VerLow(self) -> float:
        """Verification, low."""
    @VerLow.setter
    def VerLow(self, value: float) -> None: ...
    @property
    def VerMid(self) -> float:
        """Verification, mid."""
    @VerMid.setter
    def VerMid(self, value: float) -> None: ...
    @property
    def VerHigh(self) -> float:
        """Verification, high."""
    @VerHigh.setter
    def VerHigh(self, value: float) -> None: ...
    @property
    def VerFZLow(self) -> float:
        """Verification of FZ, low."""
    @VerFZLow.setter
    def VerFZLow(self, value: float) -> None: ...
    @property
    def VerFZHigh(self) -> float:
        """Verification of FZ, high."""
    @VerFZHigh.setter
    def VerFZHigh(self, value: float) -> None: ...
    @property
    def CountGain(self) -> float:
        """The ADC count gain."""
    @CountGain.setter
    def CountGain(self, value: float) -> None: ...
    @property
    def ThermistorValue(self) -> int:
        """The thermistor value."""
    @ThermistorValue.setter
    def ThermistorValue(self, value: int) -> None: ...
    @property
    def GainSlope(self) -> int:
        """The gain slope."""
    @GainSlope.setter
    def GainSlope(self, value: int) -> None: ...
    @property
    def WriteADCCountGain(self) -> bool:
        """Whether Save writes the ADC count gain."""
    @WriteADCCountGain.setter
    def WriteADCCountGain(self, value: bool) -> None: ...
    @property
    def WriteTempCompInfo(self) -> bool:
        """Whether Save writes the temperature compensation information."""
    @WriteTempCompInfo.setter
    def WriteTempCompInfo(self, value: bool) -> None: ...
    @property
    def GainMultiplier(self) -> float:
        """The gain multiplier."""
    @GainMultiplier.setter
    def GainMultiplier(self, value: float) -> None: ...
    @property
    def HWTempComp(self) -> bool:
        """Hardware temperature compensation."""
    @HWTempComp.setter
    def HWTempComp(self, value: bool) -> None: ...
    @property
    def DefaultResolution(self) -> int:
        """The default resolution of the matrix."""
    @DefaultResolution.setter
    def DefaultResolution(self, value: int) -> None: ...
    def UnbiasedVector(self, index: int) -> int:
        """The unbiased gauge reading of gauge index."""
    def SetUnbiasedVector(self, index: int, value: int) -> None:
        """The unbiased gauge reading of gauge index."""
    def BiasVectorString(self, index: int) -> int:
        """The bias of gauge index."""
    def SetBiasVectorString(self, index: int, value: int) -> None:
        """The bias of gauge index."""
    def BigRodLength(self, index: int) -> float:
        """A big rod length."""
    def SetBigRodLength(self, index: int, value: float) -> None:
        """A big rod length."""
    def SmallRodLength(self, index: int) -> float:
        """A small rod length."""
    def SetSmallRodLength(self, index: int, value: float) -> None:
        """A small rod length."""
    def BiasSlope(self, index: int) -> int:
        """The bias slope of an axis."""
    def SetBiasSlope(self, index: int, value: int) -> None:
        """The bias slope of an axis."""
    def AxisRange(self, axis: int) -> float:
        """The range of an axis."""
    def SetAxisRange(self, axis: int, value: float) -> None:
        """The range of an axis."""
    def CalibrationMatrix(self, row: int, col: int) -> float:
        """The calibration matrix entry of axis row, gauge col."""
    def SetCalibrationMatrix(self, row: int, col: int, value: float) -> None:
        """Sets the calibration matrix entry of axis row, gauge col."""
    def Load(self, calFileName: _StrPath) -> None:
        """Resets the values a file provides, then reads the file. On failure the values read so
        far stay.
        """
    def Save(self, fileName: _StrPath) -> None:
        """Writes the file; a failed Save leaves an earlier file of that name as it was."""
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
