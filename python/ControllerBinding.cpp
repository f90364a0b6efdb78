// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix.Controller: every public member of brellix::Controller under its own name.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <array>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <vector>

#include "Bindings.h"
#include "Conversions.h"
#include "brellix/Port.h"
#include "brellix/UserInterface.h"
#include "brellix/VirtualClock.h"

namespace brellix::python {

namespace {

// Runs body on the controller and converts its result for Python.
template <class R, class Body>
auto Run(ControllerSession& session, Body&& body) {
  // The branch is chosen at compile time, so a void member never forms Value<void>, which could
  // hold neither a parameter nor a result of that type. Both branches go through WithController
  // and so take the session's lock in the same way.
  if constexpr (std::is_void_v<R>) {
    WithController(session, std::forward<Body>(body));
  } else {
    // Out runs after WithController has returned, when the lock is released and the GIL is held
    // again, so it may build Python values. The decay strips const and reference so that the right
    // Value<> is picked: a std::int16_t leaves as long long, and a std::string as WireText, which
    // becomes a Latin-1 str.
    return Value<std::decay_t<R>>::Out(WithController(session, std::forward<Body>(body)));
  }
}

// The result and parameter types of a member, whether the member is const or not.
template <class R, class... A>
struct Signature {};

// A member whose arguments and result cross by Value<>.
template <class R, class... A, class M, class... Extra>
void DefineMember(Signature<R, A...>, ControllerClass& cls, const char* name, M member,
                  const Extra&... extra) {
  // pybind11 fills args from the Python call while the GIL is still held. They are taken by value,
  // so each one is a plain C++ object that stays alive while the body runs without the GIL. The
  // extras (argument names, defaults, doc string) go to def unchanged.
  cls.def(
      name,
      [member](ControllerSession& s, ArgOf<A>... args) {
        // In<A> runs inside the body, without the GIL, which is allowed because it touches no
        // Python object. For a std::int16_t parameter, 40000 arrives as long long and ToInt16
        // throws Overflow before the member is called. Should R be a reference, the plain auto
        // return of WithController copies the value while the lock is still held.
        return Run<R>(s,
                      [&](Controller& c) -> R { return (c.*member)(In<A>(std::move(args))...); });
      },
      extra...);
}

// A pointer to a non-const member and one to a const member are different types, so each needs its
// own overload; both end in the same DefineMember.
template <class R, class... A, class... Extra>
void Member(ControllerClass& cls, const char* name, R (Controller::*member)(A...),
            const Extra&... extra) {
  // The empty Signature object carries the parameter types as an ordinary argument. That lets
  // DefineMember deduce A... separately from Extra..., and accept M as either kind of member
  // pointer.
  DefineMember(Signature<R, A...>{}, cls, name, member, extra...);
}

template <class R, class... A, class... Extra>
void Member(ControllerClass& cls, const char* name, R (Controller::*member)(A...) const,
            const Extra&... extra) {
  DefineMember(Signature<R, A...>{}, cls, name, member, extra...);
}

// A property pair `Name()` / `Name(v)` as the Python property `Name`.
template <class T, class Get, class A>
void DefineProperty(ControllerClass& cls, const char* name, Get get, void (Controller::*set)(A),
                    const char* doc) {
  // Reading or assigning the Python attribute is a full call on the controller: it takes the lock,
  // lets go of the GIL and may wait on the port. T has to be named by the caller because it can't
  // be deduced from Get.
  cls.def_property(
      name,
      [get](ControllerSession& s) { return Run<T>(s, [&](Controller& c) { return (c.*get)(); }); },
      [set](ControllerSession& s, ArgOf<A> v) {
        // The assigned value follows the same path as a method argument, so a number too large for
        // a 16-bit setter raises Overflow and the setter isn't reached.
        Run<void>(s, [&](Controller& c) { (c.*set)(In<A>(std::move(v))); });
      },
      doc);
}

// Callers pass the same overloaded name twice. The first parameter matches only the overload
// without arguments and the second only the one that takes a value and returns void, so each picks
// its half of the pair without a cast.
template <class T, class A>
void Property(ControllerClass& cls, const char* name, T (Controller::*get)(),
              void (Controller::*set)(A), const char* doc) {
  DefineProperty<T>(cls, name, get, set, doc);
}

// The same pairing for a getter declared const; the setter stays non-const in both forms.
template <class T, class A>
void Property(ControllerClass& cls, const char* name, T (Controller::*get)() const,
              void (Controller::*set)(A), const char* doc) {
  DefineProperty<T>(cls, name, get, set, doc);
}

// A field reader with its optional `readFromController`.
template <class T>
void Field(ControllerClass& cls, const char* name, T (Controller::*member)(bool), const char* doc) {
  // Leaving the argument out passes false to the member. The name and default are given once here,
  // so every field reader offers the same keyword to Python.
  Member(cls, name, member, py::arg("readFromController") = false, doc);
}

// The index reaches the binding as long long and is checked only for fitting 16 bits: 7 passes on
// as it is, 40000 raises Overflow. Whether an index that fits names an existing field is left to
// the member itself.
template <class T>
void IndexedField(ControllerClass& cls, const char* name,
                  T (Controller::*member)(std::int16_t, bool), const char* doc) {
  Member(cls, name, member, py::arg("index"), py::arg("readFromController") = false, doc);
}

// Builds everything behind one Python Controller. The session owns the controller, the controller
// is handed sole ownership of its port, and the clock is shared. If a constructor throws, the
// smart pointers release whatever was already built and Python gets no half-made object.
std::shared_ptr<ControllerSession> NewSession(
    bool virtualClock, bool answerYes, const std::optional<std::filesystem::path>& repairFile) {
  // One clock object goes to both the port and the controller. With two separate virtual clocks, a
  // wait in one would not move time in the other, and their time-outs would no longer agree.
  std::shared_ptr<Clock> clock;
  if (virtualClock) {
    clock = std::make_shared<VirtualClock>();
  } else {
    clock = RealClock();
  }
  HeadlessPolicy policy;
  policy.answerYes = answerYes;
  // Without a repair file the policy keeps its default openFile. The path is turned into a string
  // here, once, so later dialogs need nothing from Python.
  if (repairFile) policy.openFile = repairFile->string();
  auto session = std::make_shared<ControllerSession>();
  // The policy is moved into the user interface, so it can't be used after this statement. The
  // clock is passed as a shared pointer to both the port and the controller, and neither depends
  // on this function's local copy afterwards.
  session->controller = std::make_unique<Controller>(std::make_unique<brellix::Port>(clock), clock,
                                                     HeadlessUserInterface(std::move(policy)));
  return session;
}

// The signature in this text is written by hand. It has to change together with the argument names
// and defaults given to py::init in BindController, because nothing compares the two.
constexpr const char* kControllerDoc = R"(One force/torque sensor controller on one serial port.

Controller(virtual_clock=False, answer_yes=False, repair_file=None)

The port opens device paths ("/dev/ttyUSB0", a pseudo-terminal), "tcp://host:port" (a serial
device server speaking raw TCP) and "sim:OPTIONS", the simulated controller built into this
module ("sim:firmware=5.20,loaded", see brellix.sim). With virtual_clock=True the port and the
controller share a clock that moves only when something waits on it, so a session with the
simulated controller runs at once; with a real port it would give up on every reply.

Questions the library asks (repairs during Reset) are answered without a person: Yes/No
questions with answer_yes, open-file dialogs with repair_file (None: no file). Each message
is printed to standard error.

Used as a context manager, the port is closed when the block ends.)";

// No constructor is bound, so Python code can receive a CalibrationResult but can't create one.
// The fields are bound read-only for the same reason: the object reports an outcome and is no way
// to change the controller.
void BindCalibrationResult(py::module_& m) {
  py::class_<CalibrationResult> result(
      m, "CalibrationResult",
      "What a calibration download or verification came to (Controller.LastCalibrationResult()).");
  result.def_readonly("transferFailed", &CalibrationResult::transferFailed,
                      "A byte of the download came back wrong, an unexpected character "
                      "arrived, or the controller fell silent.");
  // A plain def_readonly would let pybind11 decode the string as UTF-8, and a lone byte such as
  // 0xFF would raise UnicodeDecodeError. Going through Bytes hands the log over byte for byte,
  // whatever the controller sent.
  result.def_property_readonly(
      "transferLog", [](const CalibrationResult& o) { return Bytes(o.transferLog); },
      "As bytes. After a download: what the controller sent from the failure on, with a note "
      "of what went wrong between brackets (empty after a clean download). After a verification "
      "on its own: the last dump it read. The unlock code shows as **********.");
  result.def_readonly("verified", &CalibrationResult::verified,
                      "Every value the verification compared matched the file.");
  // Latin-1 decoding accepts every byte value, so reading the message can't fail on its content:
  // byte 0xB0, for example, becomes the single character U+00B0.
  result.def_property_readonly(
      "firstMismatch", [](const CalibrationResult& o) { return Latin1(o.firstMismatch); },
      "The message of the first check that failed; empty when verified.");
  result.def("Succeeded", &CalibrationResult::Succeeded,
             "The transfer went through and the controller holds what the file says.");
  // The message passes through Python's own repr, which adds the quotes and escapes line breaks. A
  // clean result therefore prints as CalibrationResult(transferFailed=False, verified=True,
  // firstMismatch=''), with the empty message still visible.
  result.def("__repr__", [](const CalibrationResult& o) {
    return std::string("CalibrationResult(transferFailed=") +
           (o.transferFailed ? "True" : "False") + ", verified=" + (o.verified ? "True" : "False") +
           ", firstMismatch=" + py::repr(Latin1(o.firstMismatch)).cast<std::string>() + ")";
  });
}

}  // namespace

void BindController(py::module_& m) {
  BindCalibrationResult(m);
  ControllerClass cls(m, "Controller", kControllerDoc);
  cls.def(py::init(&NewSession), py::arg("virtual_clock") = false, py::arg("answer_yes") = false,
          py::arg("repair_file") = py::none());
  cls.def("__enter__", [](py::object self) { return self; });
  cls.def(
      "__exit__",
      [](ControllerSession& s, py::args) {
        Run<void>(s, [](Controller& c) { c.ClosePort(); });
        return false;
      },
      "Closes the port.");

  // Controller link.
  cls.def(
      "OpenPort",
      [](ControllerSession& s, const std::filesystem::path& portName, WireText options) {
        Run<void>(s, [&](Controller& c) { c.OpenPort(portName.string(), options.bytes); });
      },
      py::arg("portName"), py::arg("options") = "",
      "Opens the port (closing one that is open) and, while ResetOnOpen is true, restarts the "
      "controller (Reset), which blocks for a few seconds on a real line. portName is a device "
      "(\"/dev/ttyUSB0\", a pseudo-terminal), \"tcp://host:port\" or \"sim:OPTIONS\"; options are "
      "the line settings, e.g. \"9600,n,8,1\" (the default when empty). Raises brellix.Error "
      "0x800409A6 \"Open Failed on NAME.\" with the reason in .detail, 0x800409A7 when another "
      "program may be using the port, and Reset's errors.");
  Member(cls, "ClosePort", &Controller::ClosePort,
         "Closes the port if it is open; sends nothing, raises nothing.");
  Property(cls, "TimeOut", &Controller::TimeOut, &Controller::TimeOut,
           "The port's read time-out in seconds (0: the default of 0.35 s); every wait for an "
           "answer ends after at most this long with nothing received.");
  Member(cls, "Purge", &Controller::Purge,
         "Drops everything waiting in the port's buffers, both ways. Raises 0x800409AE without an "
         "open port.");
  cls.def(
      "ReadFromPort",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.ReadFromPort(); }));
      },
      "Every byte waiting on the port, as bytes, without waiting for more.");
  Property(cls, "ResetOnOpen", &Controller::ResetOnOpen, &Controller::ResetOnOpen,
           "Whether OpenPort restarts the controller (True on a new object). Without the restart "
           "the object does not know the firmware generation or the record format.");
  Property(cls, "RestoreMemory", &Controller::RestoreMemory, &Controller::RestoreMemory,
           "Whether Reset repairs corrupted memory or microcode with the user's help (True on a "
           "new object); False makes Reset raise 0x800409B4 on corrupted memory instead.");
  cls.def(
      "SendCommand",
      [](ControllerSession& s, WireText command, double timeOut) {
        return Bytes(WithController(
            s, [&](Controller& c) { return c.SendCommand(command.bytes, timeOut); }));
      },
      py::arg("command"), py::arg("timeOut") = 0.0,
      "Sends one command line (str or bytes, without its carriage return) and returns every byte "
      "received after it, echo, ACK, value and prompt, as bytes. A running stream is stopped "
      "first, and a waiting monitor report raised; a reply that does not end is asked for again, "
      "three times at most. A non-zero timeOut is the read time-out in seconds for this call only. "
      "Raises 0x800409AA for an empty command, 0x800409A9 for \"QS\" and Ctrl-T, brellix.Error "
      "0x800409AD when the controller does not answer within the time-out, and 0x80040000 + 2470 + "
      "c (\"Error Message From Controller: ...\") when the controller refuses the command with its "
      "error code c.");
  Member(cls, "IsPortOpen", &Controller::IsPortOpen, "Whether a port is open. No traffic.");
  // Without the session's lock, which the long write that it stops holds: from another thread
  // while that write runs.
  cls.def(
      "Interrupt", [](ControllerSession& s) { s.controller->Interrupt(); },
      "Asks the long write running on this controller (a store of calibration information, a "
      "download, a verification, a microcode update), or the next one, to stop at its next point "
      "where the controller is left consistent; it then raises brellix.Error 0x800409BC, whose "
      "detail says what the controller holds. Call it from another thread than the one that "
      "runs the write (or from a signal handler there); it sends nothing itself.");

  // Bias.
  Member(cls, "Bias", &Controller::Bias,
         "Sends \"SB\": the present load becomes the zero of every axis, until the next restart.");
  Member(cls, "UnBias", &Controller::UnBias, "Sends \"SU\": removes the last bias.");
  Member(cls, "DeleteAllBiases", &Controller::DeleteAllBiases,
         "Sends \"SZ\": removes every bias the controller holds.");

  // Records, streaming, peaks.
  Member(cls, "QuickData", &Controller::QuickData,
         "Requests one data record (Ctrl-T) and keeps it; Fx() .. Tz() return its fields. Blocks "
         "until the record is in, at most the time-out. Raises brellix.Error 0x800409AD when the "
         "controller does not answer within the time-out, 0x800409AF for a binary record with a "
         "wrong checksum, and 0x800409B5 for a record of another shape than the object expects "
         "(data mode, type, axes, field widths).");
  Field(cls, "Fx", &Controller::Fx,
        "FX of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "Fy", &Controller::Fy,
        "FY of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "Fz", &Controller::Fz,
        "FZ of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "Tx", &Controller::Tx,
        "TX of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "Ty", &Controller::Ty,
        "TY of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "Tz", &Controller::Tz,
        "TZ of the kept record, in counts; with readFromController=True of a fresh one (QuickData "
        "first). Without it, no traffic.");
  Field(cls, "G0", &Controller::G0,
        "Field 1 of the kept record (FX) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "G1", &Controller::G1,
        "Field 2 of the kept record (FY) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "G2", &Controller::G2,
        "Field 3 of the kept record (FZ) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "G3", &Controller::G3,
        "Field 4 of the kept record (TX) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "G4", &Controller::G4,
        "Field 5 of the kept record (TY) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "G5", &Controller::G5,
        "Field 6 of the kept record (TZ) as a 16-bit gauge reading, as Fx(); a value outside "
        "-32768..32767 raises error 6 (Overflow).");
  Field(cls, "QueryErrorCode", &Controller::QueryErrorCode,
        "The status code of the kept record (0: no trouble), as Fx().");
  IndexedField(cls, "SensorDataRecord", &Controller::SensorDataRecord,
               "Field index of the kept record, as Fx(): 0 the status code, 1..6 FX..TZ; another "
               "index raises error 9 (IndexError).");
  Member(cls, "StartStreaming", &Controller::StartStreaming,
         "Starts continuous output of records: sends \"QS\". Raises 0x800409AD when the controller "
         "does not echo it.");
  cls.def(
      "ReadStreaming",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.ReadStreaming(); }));
      },
      "The next record of the stream, kept like QuickData's and returned as received, as bytes. "
      "Blocks until it is in, at most the time-out; a line of another shape is dropped, a second "
      "one in a row raises 0x800409B5. Raises 0x800409B0 without StartStreaming, brellix.Error "
      "0x800409AD when the controller does not answer within the time-out, 0x800409AF for a wrong "
      "checksum, and the controller's report when it reports in the stream.");
  Member(cls, "StopStreaming", &Controller::StopStreaming,
         "Stops the stream: sends \"QR\" and drops the records still on their way, up to its echo "
         "and the prompt. Raises 0x800409AD when they do not come.");
  IndexedField(cls, "PeakFTData", &Controller::PeakFTData,
               "Peak index of the kept peaks: 1..6 the minima of FX..TZ, 7..12 the maxima; with "
               "readFromController=True ReadPeakData() first. Another index raises error 9.");
  Member(cls, "ReadPeakData", &Controller::ReadPeakData,
         "Reads the peaks from the controller: sends \"QP\" and keeps the values after \"Min,\" "
         "and \"Max,\".");
  Field(cls, "MinFx", &Controller::MinFx,
        "The minimum of FX, as PeakFTData(1, readFromController).");
  Field(cls, "MinFy", &Controller::MinFy,
        "The minimum of FY, as PeakFTData(2, readFromController).");
  Field(cls, "MinFz", &Controller::MinFz,
        "The minimum of FZ, as PeakFTData(3, readFromController).");
  Field(cls, "MinTx", &Controller::MinTx,
        "The minimum of TX, as PeakFTData(4, readFromController).");
  Field(cls, "MinTy", &Controller::MinTy,
        "The minimum of TY, as PeakFTData(5, readFromController).");
  Field(cls, "MinTz", &Controller::MinTz,
        "The minimum of TZ, as PeakFTData(6, readFromController).");
  Field(cls, "MaxFx", &Controller::MaxFx,
        "The maximum of FX, as PeakFTData(7, readFromController).");
  Field(cls, "MaxFy", &Controller::MaxFy,
        "The maximum of FY, as PeakFTData(8, readFromController).");
  Field(cls, "MaxFz", &Controller::MaxFz,
        "The maximum of FZ, as PeakFTData(9, readFromController).");
  Field(cls, "MaxTx", &Controller::MaxTx,
        "The maximum of TX, as PeakFTData(10, readFromController).");
  Field(cls, "MaxTy", &Controller::MaxTy,
        "The maximum of TY, as PeakFTData(11, readFromController).");
  Field(cls, "MaxTz", &Controller::MaxTz,
        "The maximum of TZ, as PeakFTData(12, readFromController).");
  Member(cls, "ClearPeaks", &Controller::ClearPeaks,
         "Sends \"SC\": clears the controller's peaks.");

  // Communication and data settings.
  Property(cls, "DataMode", &Controller::DataMode, &Controller::DataMode,
           "0: ASCII records (sends \"CDA\"), 1: binary records (\"CDB\"). Never read back: the "
           "value last sent. Another value raises 0x800409AC and sends nothing.");
  Property(cls, "DataType", &Controller::DataType, &Controller::DataType,
           "0: type H (hexadecimal, all axes; sends \"CDH\"), 1: type D (decimal, all axes; "
           "\"CDD\"), 2: type R (the enabled axes; \"CDR\"). Never read back. Another value raises "
           "0x800409AC and sends nothing.");
  Property(cls, "checkSum", &Controller::checkSum, &Controller::checkSum,
           "Whether binary records carry a checksum byte: sends \"CDE\" or \"CDU\". Never read "
           "back.");
  Property(cls, "UseAnalog", &Controller::UseAnalog, &Controller::UseAnalog,
           "Whether the analog output is on: asks \"CA\" once, then answers from the cache; sends "
           "\"CA1\" or \"CA0\".");
  Property(cls, "CommFastLevel", &Controller::CommFastLevel, &Controller::CommFastLevel,
           "The fast communication level (0: off): asks \"CF\" once, then answers from the cache; "
           "sends \"CF\" and the level, e.g. \"CF2\".");
  Property(cls, "lfEnabled", &Controller::lfEnabled, &Controller::lfEnabled,
           "Whether the controller sends a line feed after every carriage return: asks \"CL\" "
           "once, then answers from the cache; sends \"CL1\" or \"CL0\".");
  Member(cls, "EnableAxes", &Controller::EnableAxes, py::arg("axes"),
         "Enables the axes whose names (\"FX\" .. \"TZ\", \"FR\", \"TR\", any case) occur in axes; "
         "the rest go off. Sends \"CV\" and the mask in hexadecimal.");
  Member(cls, "IsEnabled", &Controller::IsEnabled, py::arg("axisName"),
         "Whether the axis of that name (\"FX\" .. \"TZ\", \"FR\", \"TR\", any case) is enabled, "
         "as last sent; an unknown name is not. No traffic.");

  // Versions and generation.
  Member(cls, "version", &Controller::version,
         "This library's version, \"major.minor.patch\". No traffic.");
  Member(cls, "FirmwareVersion", &Controller::FirmwareVersion,
         "The controller's firmware version as the last restart's banner told it (0 before one). "
         "No traffic.");
  Property(cls, "ControllerVersion", &Controller::ControllerVersion, &Controller::ControllerVersion,
           "The controller's generation as the last restart told it: 1 a controller of firmware "
           "6.0 or later whose banner says \"Loaded:\" (a 16-bit matrix, wide record fields), 0 "
           "otherwise. Writing only shows a message that it cannot be set.");

  // Processing settings, start-up buffer, monitoring.
  Property(cls, "TempComp", &Controller::TempComp, &Controller::TempComp,
           "Temperature compensation: asks \"ST\" once, then answers from the cache; sends \"ST1\" "
           "or \"ST0\".");
  Property(cls, "CollectPeaks", &Controller::CollectPeaks, &Controller::CollectPeaks,
           "Peak collection: asks \"SP\"; sends \"SP1\" or \"SP0\", after which the next read asks "
           "again.");
  Property(cls, "SensorMonitoring", &Controller::SensorMonitoring, &Controller::SensorMonitoring,
           "Sensor monitoring (the monitor conditions): asks \"SM\"; sends \"SM1\" or \"SM0\". "
           "Switching it off never raises, also while monitor reports flood the line.");
  Property(cls, "SampleFrequency", &Controller::SampleFrequency, &Controller::SampleFrequency,
           "The sample frequency: asks \"SF\"; sends \"SF\" and the value, after which the next "
           "read asks again.");
  Property(cls, "SensorAveraging", &Controller::SensorAveraging, &Controller::SensorAveraging,
           "The number of samples averaged (0: off): asks \"SA\"; sends \"SA\" and the value.");
  Property(cls, "FilterClock", &Controller::FilterClock, &Controller::FilterClock,
           "The filter clock setting: asks \"FC\"; sends \"FC\" and the value.");
  Property(cls, "StartUpBuffer", &Controller::StartUpBuffer, &Controller::StartUpBuffer,
           "The commands the controller runs after every restart, separated by \";\": asks \"ZC\"; "
           "sends \"ZC0,\" and the text between double quotes. Text holding a double quote or a "
           "carriage return raises 0x800409AC before anything is sent.");
  Member(cls, "EraseAllMonitorConditions", &Controller::EraseAllMonitorConditions,
         "Erases every monitor condition: sends \"MD*\", answers its question with \"Y\" and reads "
         "up to the prompt. Raises 0x800409AD when the controller does not answer.");

  // Tool frames and memory.
  Property(cls, "ActiveFrame", &Controller::ActiveFrame, &Controller::ActiveFrame,
           "The active tool frame: asks \"TF\" once, then answers from the cache. Selecting one "
           "sends \"TF\" and the number (nothing when it is the cached one) and reads its "
           "calibration information, as Reset does.");
  Member(cls, "FrameName", &Controller::FrameName,
         "The name of the active tool frame: asks \"TF\" once, then answers from the cache.");
  Member(cls, "DeleteToolFrame", &Controller::DeleteToolFrame, py::arg("index"),
         "Sends \"TD\" and the number: deletes a tool frame until the next restart (StoreRunMemory "
         "keeps the deletion).");
  Member(cls, "StoreRunMemory", &Controller::StoreRunMemory,
         "Sends \"RS\": stores the run-time memory (settings, tool frames) in the permanent "
         "memory, which every restart loads.");
  Member(cls, "LoadPermanentMemory", &Controller::LoadPermanentMemory,
         "Sends \"RL\": loads the permanent memory into the run-time memory.");

  // Tool frame transforms.
  cls.def(
      "ToolFrameData",
      [](ControllerSession& s) {
        std::array<double, 6> transform{};
        Run<void>(s, [&](Controller& c) { c.ToolFrameData(transform); });
        return py::list(py::cast(std::vector<double>(transform.begin(), transform.end())));
      },
      "The active tool frame's transform as a list: translations X, Y, Z in the calibration's "
      "distance unit, then rotations X, Y, Z in degrees. Asks \"TF\" once, then converts the "
      "cached transform with the calibration information.");
  Member(cls, "CreateToolTransform", &Controller::CreateToolTransform, py::arg("index"),
         py::arg("name"), py::arg("transX"), py::arg("transY"), py::arg("transZ"), py::arg("rotX"),
         py::arg("rotY"), py::arg("rotZ"),
         "Creates tool frame index with a transform in the calibration's units (degrees for the "
         "rotations): sends \"TC\" with the frame's line, copies the active frame's calibration "
         "information to it and stores the run-time memory (\"RS\"). Needs the restart that told "
         "the generation (0x800409BA otherwise); a name holding a comma or a control character "
         "raises 0x800409AC before anything is sent.");

  // Reset.
  cls.def(
      "Reset",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.Reset(); }));
      },
      "Restarts the controller (Ctrl-W) and brings this object into line with it: forgets the "
      "cached settings, learns the firmware generation from the banner, applies the start-up "
      "buffer's data format and reads the active frame's calibration information. Returns the "
      "banner and the start-up output as bytes. Corrupted memory or microcode is repaired with the "
      "answers of answer_yes and repair_file while RestoreMemory is true. Raises 0x800409AD when "
      "nothing answers, 0x800409B4 on corrupted memory with RestoreMemory off, 0x800409B2 when no "
      "microcode file is given, 0x800409B1 when the calibration information cannot be read.");

  // Calibration information of the active tool frame.
  Member(cls, "CountsPerForce", &Controller::CountsPerForce,
         "Counts per force unit of the active tool frame, read once (at the restart, or when a "
         "frame is selected) and then answered from the cache: asked with \"DX\" and \"TT\" on "
         "firmware 6.0 and later, read through the memory editor (\"ED\") on older firmware, the "
         "rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "CountsPerTorque", &Controller::CountsPerTorque,
         "Counts per torque unit of the active tool frame, read once (at the restart, or when a "
         "frame is selected) and then answered from the cache: asked with \"DX\" and \"TT\" on "
         "firmware 6.0 and later, read through the memory editor (\"ED\") on older firmware, the "
         "rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "MaxForce", &Controller::MaxForce,
         "The rated force, in the force unit, of the active tool frame, read once (at the restart, "
         "or when a frame is selected) and then answered from the cache: asked with \"DX\" and "
         "\"TT\" on firmware 6.0 and later, read through the memory editor (\"ED\") on older "
         "firmware, the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(
      cls, "MaxTorque", &Controller::MaxTorque,
      "The rated torque, in the torque unit, of the active tool frame, read once (at the "
      "restart, or when a frame is selected) and then answered from the cache: asked with "
      "\"DX\" and \"TT\" on firmware 6.0 and later, read through the memory editor (\"ED\") on "
      "older firmware, the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "SerialNumber", &Controller::SerialNumber,
         "The transducer's serial number of the active tool frame, read once (at the restart, or "
         "when a frame is selected) and then answered from the cache: asked with \"DX\" and \"TT\" "
         "on firmware 6.0 and later, read through the memory editor (\"ED\") on older firmware, "
         "the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "ForceUnits", &Controller::ForceUnits,
         "The force unit (\"N\", \"lbf\") of the active tool frame, read once (at the restart, or "
         "when a frame is selected) and then answered from the cache: asked with \"DX\" and \"TT\" "
         "on firmware 6.0 and later, read through the memory editor (\"ED\") on older firmware, "
         "the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(
      cls, "TorqueUnits", &Controller::TorqueUnits,
      "The torque unit (\"N-m\", \"lbf-in\") of the active tool frame, read once (at the "
      "restart, or when a frame is selected) and then answered from the cache: asked with "
      "\"DX\" and \"TT\" on firmware 6.0 and later, read through the memory editor (\"ED\") on "
      "older firmware, the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "DistanceUnits", &Controller::DistanceUnits,
         "The distance unit (\"m\", \"in\") of the active tool frame, read once (at the restart, "
         "or when a frame is selected) and then answered from the cache: asked with \"DX\" and "
         "\"TT\" on firmware 6.0 and later, read through the memory editor (\"ED\") on older "
         "firmware, the rated loads from the \"DS\" dump; 0x800409B1 when it cannot be read.");
  Member(cls, "calibrationMatrix", &Controller::calibrationMatrix, py::arg("row"), py::arg("col"),
         "The calibration matrix entry of axis row (0..5: FX..TZ) and gauge col (0..7), read once "
         "from the controller's dumps (\"DS\" or \"ds\", then \"QC\") and then answered from the "
         "cache; other indexes raise error 9.");
  Member(cls, "thermistorValue", &Controller::thermistorValue,
         "The transducer's thermistor reading, asked every time: monitoring off, the raw gauge "
         "channels (\"dgn, 8\", \"dgo, 0\") and one decimal record (\"qr\"), then everything put "
         "back as it was, also when the reading fails.");
  cls.def(
      "SetCalvex",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        Run<void>(s, [&](Controller& c) { c.SetCalvex(fileName.string()); });
      },
      py::arg("fileName"),
      "Stores the calibration information of a calibration file (its units, counts per unit and "
      "serial number) for the active tool frame. Needs the restart that told the generation "
      "(0x800409BA otherwise). On firmware 6.0 and later the record is one command line and "
      "\"RS\"; on older firmware it is written byte by byte through the memory editor (about 20 "
      "s), and a controller that stops answering there raises 0x800409BA.");
  Member(cls, "SetCalibrationInfo", &Controller::SetCalibrationInfo, py::arg("Funits"),
         py::arg("Dunits"), py::arg("ForceCounts"), py::arg("TorqueCounts"),
         py::arg("SerialNumber"),
         "Stores calibration information for the active tool frame: the force and distance units "
         "(the torque unit is force-distance), counts per force and per torque unit and the serial "
         "number. Firmware 6.0 and later keeps the serial number that a download set. Values the "
         "record cannot hold raise 0x800409AC before anything is sent. Needs the restart that told "
         "the generation (0x800409BA otherwise). On firmware 6.0 and later the record is one "
         "command line and \"RS\"; on older firmware it is written byte by byte through the memory "
         "editor (about 20 s), and a controller that stops answering there raises 0x800409BA.");

  // Calibration transfer and microcode.
  cls.def(
      "DownloadMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.DownloadMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "Downloads the calibration of a calibration file into tool frame toolFrame (-1: the file's "
      "own), stores its calibration information, restarts the controller and verifies it. Sends a "
      "16-bit matrix when the controller takes one and the file's default resolution is not 12. A "
      "file the controller cannot take raises 0x800409B6 before anything is sent; then the "
      "transfer sends \"CD A\", \"DGN,6\", the unlock code, \"DT\" or \"DF\", the matrix, the "
      "settings and \"RS\", and blocks for about a minute of the protocol's pauses. A failed "
      "transfer or verification raises nothing: see LastCalibrationResult().");
  cls.def(
      "Download12BitMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.Download12BitMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "As DownloadMatrix, with a matrix of 16-bit integers whatever the controller and the file "
      "allow.");
  cls.def(
      "Download16BitMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.Download16BitMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "As DownloadMatrix, with a 16-bit matrix (single-precision entries) whatever the file says; "
      "a controller before 6.0 raises 0x800409B3 before anything is sent.");
  Member(cls, "Supports16BitMatrix", &Controller::Supports16BitMatrix,
         "Whether the controller takes a 16-bit matrix (firmware 6.0 and later), as the last "
         "restart told it.");
  cls.def(
      "VerifyCalibration",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        return Run<bool>(s, [&](Controller& c) { return c.VerifyCalibration(fileName.string()); });
      },
      py::arg("fileName"),
      "Compares the controller's calibration with a calibration file; True when every value "
      "matches. Reads the dumps \"DS\", \"dg\", \"dd\", \"tf\" and \"qc\"; a mismatch raises "
      "nothing: LastCalibrationResult() tells which value did not match.");
  cls.def(
      "LastCalibrationResult",
      [](ControllerSession& s) {
        return WithController(s, [](Controller& c) { return c.LastCalibrationResult(); });
      },
      "What the last download or verification came to (a CalibrationResult): neither raises for a "
      "transfer or a check that failed. No traffic.");
  cls.def(
      "FlashMicrocode",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        return Run<bool>(s, [&](Controller& c) { return c.FlashMicrocode(fileName.string()); });
      },
      py::arg("fileName"),
      "Writes the microcode of a Motorola S-record file to the controller. Reads and checks the "
      "whole file first (error 1 for a bad checksum, error 9 for a file without data), then asks "
      "the warning, which must be answered Yes (answer_yes). Sends the unlock code and \"FU\", "
      "writes each block with an \"FW\" line whose characters are echoed and reads it back with "
      "\"FR\", logging everything in uploadLog.txt; blocks for seconds per block. Returns True "
      "also when the warning was declined or a block did not read back equal: LastFlashResult() "
      "tells.");

  BindCollaborators(m, cls);
  BindMicrocode(m, cls);
  BindBulkReads(m, cls);
}

}  // namespace brellix::python
