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
  if constexpr (std::is_void_v<R>) {
    WithController(session, std::forward<Body>(body));
  } else {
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
  cls.def(
      name,
      [member](ControllerSession& s, ArgOf<A>... args) {
        return Run<R>(s,
                      [&](Controller& c) -> R { return (c.*member)(In<A>(std::move(args))...); });
      },
      extra...);
}

template <class R, class... A, class... Extra>
void Member(ControllerClass& cls, const char* name, R (Controller::*member)(A...),
            const Extra&... extra) {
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
  cls.def_property(
      name,
      [get](ControllerSession& s) { return Run<T>(s, [&](Controller& c) { return (c.*get)(); }); },
      [set](ControllerSession& s, ArgOf<A> v) {
        Run<void>(s, [&](Controller& c) { (c.*set)(In<A>(std::move(v))); });
      },
      doc);
}

template <class T, class A>
void Property(ControllerClass& cls, const char* name, T (Controller::*get)(),
              void (Controller::*set)(A), const char* doc) {
  DefineProperty<T>(cls, name, get, set, doc);
}

template <class T, class A>
void Property(ControllerClass& cls, const char* name, T (Controller::*get)() const,
              void (Controller::*set)(A), const char* doc) {
  DefineProperty<T>(cls, name, get, set, doc);
}

// A field reader with its optional `readFromController`.
template <class T>
void Field(ControllerClass& cls, const char* name, T (Controller::*member)(bool), const char* doc) {
  Member(cls, name, member, py::arg("readFromController") = false, doc);
}

template <class T>
void IndexedField(ControllerClass& cls, const char* name,
                  T (Controller::*member)(std::int16_t, bool), const char* doc) {
  Member(cls, name, member, py::arg("index"), py::arg("readFromController") = false, doc);
}

std::shared_ptr<ControllerSession> NewSession(
    bool virtualClock, bool answerYes, const std::optional<std::filesystem::path>& repairFile) {
  std::shared_ptr<Clock> clock;
  if (virtualClock) {
    clock = std::make_shared<VirtualClock>();
  } else {
    clock = RealClock();
  }
  HeadlessPolicy policy;
  policy.answerYes = answerYes;
  if (repairFile) policy.openFile = repairFile->string();
  auto session = std::make_shared<ControllerSession>();
  session->controller = std::make_unique<Controller>(std::make_unique<brellix::Port>(clock), clock,
                                                     HeadlessUserInterface(std::move(policy)));
  return session;
}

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

void BindCalibrationResult(py::module_& m) {
  py::class_<CalibrationResult> result(
      m, "CalibrationResult",
      "What a calibration download or verification came to (Controller.LastCalibrationResult()).");
  result.def_readonly("transferFailed", &CalibrationResult::transferFailed,
                      "A byte of the download came back wrong, an unexpected character "
                      "arrived, or the controller fell silent.");
  result.def_property_readonly(
      "transferLog", [](const CalibrationResult& o) { return Bytes(o.transferLog); },
      "As bytes. After a download: what the controller sent from the failure on, with a note "
      "of what went wrong between brackets (empty after a clean download). After a verification "
      "on its own: the last dump it read. The unlock code shows as **********.");
  result.def_readonly("verified", &CalibrationResult::verified,
                      "Every value the verification compared matched the file.");
  result.def_property_readonly(
      "firstMismatch", [](const CalibrationResult& o) { return Latin1(o.firstMismatch); },
      "The message of the first check that failed; empty when verified.");
  result.def("Succeeded", &CalibrationResult::Succeeded,
             "The transfer went through and the controller holds what the file says.");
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
      "controller. options are the line settings, e.g. \"9600,n,8,1\".");
  Member(cls, "ClosePort", &Controller::ClosePort, "Closes the port if it is open.");
  Property(cls, "TimeOut", &Controller::TimeOut, &Controller::TimeOut,
           "The port's read time-out in seconds (0: the default of 0.35 s).");
  Member(cls, "Purge", &Controller::Purge, "Drops everything waiting in the port's buffers.");
  cls.def(
      "ReadFromPort",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.ReadFromPort(); }));
      },
      "Every byte waiting on the port, as bytes, without waiting.");
  Property(cls, "ResetOnOpen", &Controller::ResetOnOpen, &Controller::ResetOnOpen,
           "Whether OpenPort restarts the controller.");
  Property(cls, "RestoreMemory", &Controller::RestoreMemory, &Controller::RestoreMemory,
           "Whether Reset repairs corrupted memory or microcode.");
  cls.def(
      "SendCommand",
      [](ControllerSession& s, WireText command, double timeOut) {
        return Bytes(WithController(
            s, [&](Controller& c) { return c.SendCommand(command.bytes, timeOut); }));
      },
      py::arg("command"), py::arg("timeOut") = 0.0,
      "Sends one command line (str or bytes, without its carriage return) and returns every "
      "byte received after it, as bytes. A non-zero timeOut is the read time-out in seconds "
      "for this call only.");
  Member(cls, "IsPortOpen", &Controller::IsPortOpen, "Whether a port is open.");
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
  Member(cls, "Bias", &Controller::Bias, "Takes the present load as the zero of every axis.");
  Member(cls, "UnBias", &Controller::UnBias, "Removes the last bias.");
  Member(cls, "DeleteAllBiases", &Controller::DeleteAllBiases, "Removes every bias.");

  // Records, streaming, peaks.
  Member(cls, "QuickData", &Controller::QuickData,
         "Requests one data record and keeps it; Fx() .. Tz() return its fields.");
  Field(cls, "Fx", &Controller::Fx, "FX of the kept record, in counts.");
  Field(cls, "Fy", &Controller::Fy, "FY of the kept record, in counts.");
  Field(cls, "Fz", &Controller::Fz, "FZ of the kept record, in counts.");
  Field(cls, "Tx", &Controller::Tx, "TX of the kept record, in counts.");
  Field(cls, "Ty", &Controller::Ty, "TY of the kept record, in counts.");
  Field(cls, "Tz", &Controller::Tz, "TZ of the kept record, in counts.");
  Field(cls, "G0", &Controller::G0, "Gauge 0 of the kept record.");
  Field(cls, "G1", &Controller::G1, "Gauge 1 of the kept record.");
  Field(cls, "G2", &Controller::G2, "Gauge 2 of the kept record.");
  Field(cls, "G3", &Controller::G3, "Gauge 3 of the kept record.");
  Field(cls, "G4", &Controller::G4, "Gauge 4 of the kept record.");
  Field(cls, "G5", &Controller::G5, "Gauge 5 of the kept record.");
  Field(cls, "QueryErrorCode", &Controller::QueryErrorCode, "The status code of the kept record.");
  IndexedField(cls, "SensorDataRecord", &Controller::SensorDataRecord,
               "Field index of the kept record: 0 the status code, 1..6 FX..TZ.");
  Member(cls, "StartStreaming", &Controller::StartStreaming,
         "Starts continuous output of records.");
  cls.def(
      "ReadStreaming",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.ReadStreaming(); }));
      },
      "The next record of the stream, kept like QuickData's and returned as received, as bytes.");
  Member(cls, "StopStreaming", &Controller::StopStreaming, "Stops continuous output.");
  IndexedField(cls, "PeakFTData", &Controller::PeakFTData,
               "Peak index: 1..6 the minima of FX..TZ, 7..12 the maxima.");
  Member(cls, "ReadPeakData", &Controller::ReadPeakData, "Reads the peaks from the controller.");
  Field(cls, "MinFx", &Controller::MinFx, "The minimum of FX.");
  Field(cls, "MinFy", &Controller::MinFy, "The minimum of FY.");
  Field(cls, "MinFz", &Controller::MinFz, "The minimum of FZ.");
  Field(cls, "MinTx", &Controller::MinTx, "The minimum of TX.");
  Field(cls, "MinTy", &Controller::MinTy, "The minimum of TY.");
  Field(cls, "MinTz", &Controller::MinTz, "The minimum of TZ.");
  Field(cls, "MaxFx", &Controller::MaxFx, "The maximum of FX.");
  Field(cls, "MaxFy", &Controller::MaxFy, "The maximum of FY.");
  Field(cls, "MaxFz", &Controller::MaxFz, "The maximum of FZ.");
  Field(cls, "MaxTx", &Controller::MaxTx, "The maximum of TX.");
  Field(cls, "MaxTy", &Controller::MaxTy, "The maximum of TY.");
  Field(cls, "MaxTz", &Controller::MaxTz, "The maximum of TZ.");
  Member(cls, "ClearPeaks", &Controller::ClearPeaks, "Clears the controller's peaks.");

  // Communication and data settings.
  Property(cls, "DataMode", &Controller::DataMode, &Controller::DataMode,
           "0: ASCII records, 1: binary records. Never read back: the value last sent.");
  Property(cls, "DataType", &Controller::DataType, &Controller::DataType,
           "0: type H (hexadecimal, all axes), 1: type D (decimal, all axes), 2: type R (the "
           "enabled axes). Never read back.");
  Property(cls, "checkSum", &Controller::checkSum, &Controller::checkSum,
           "Whether binary records carry a checksum byte. Never read back.");
  Property(cls, "UseAnalog", &Controller::UseAnalog, &Controller::UseAnalog,
           "Whether the analog output is on; asked of the controller once, then cached.");
  Property(cls, "CommFastLevel", &Controller::CommFastLevel, &Controller::CommFastLevel,
           "The fast communication level; asked once, then cached.");
  Property(cls, "lfEnabled", &Controller::lfEnabled, &Controller::lfEnabled,
           "Whether the controller sends a line feed after every carriage return; asked once, "
           "then cached.");
  Member(cls, "EnableAxes", &Controller::EnableAxes, py::arg("axes"),
         "Enables the axes whose names (\"FX\" .. \"TZ\", \"FR\", \"TR\") occur in axes; the "
         "rest go off.");
  Member(cls, "IsEnabled", &Controller::IsEnabled, py::arg("axisName"),
         "Whether the axis of that name is enabled.");

  // Versions and generation.
  Member(cls, "version", &Controller::version, "This library's version, \"major.minor.patch\".");
  Member(cls, "FirmwareVersion", &Controller::FirmwareVersion,
         "The controller's firmware version, learnt by Reset.");
  Property(cls, "ControllerVersion", &Controller::ControllerVersion, &Controller::ControllerVersion,
           "The controller's generation, learnt by Reset: 0 the older, 1 the newer. Writing only "
           "shows a message that it cannot be set.");

  // Processing settings, start-up buffer, monitoring.
  Property(cls, "TempComp", &Controller::TempComp, &Controller::TempComp,
           "Temperature compensation; asked once, then cached.");
  Property(cls, "CollectPeaks", &Controller::CollectPeaks, &Controller::CollectPeaks,
           "Peak collection; writing forgets the cache.");
  Property(cls, "SensorMonitoring", &Controller::SensorMonitoring, &Controller::SensorMonitoring,
           "Sensor monitoring; switching it off never raises.");
  Property(cls, "SampleFrequency", &Controller::SampleFrequency, &Controller::SampleFrequency,
           "The sample frequency in Hz; writing forgets the cache.");
  Property(cls, "SensorAveraging", &Controller::SensorAveraging, &Controller::SensorAveraging,
           "The number of samples averaged (0: off).");
  Property(cls, "FilterClock", &Controller::FilterClock, &Controller::FilterClock,
           "The filter clock setting.");
  Property(cls, "StartUpBuffer", &Controller::StartUpBuffer, &Controller::StartUpBuffer,
           "The commands the controller runs after every restart, separated by \";\". Text "
           "holding a double quote or a carriage return is refused.");
  Member(cls, "EraseAllMonitorConditions", &Controller::EraseAllMonitorConditions,
         "Erases every monitor condition.");

  // Tool frames and memory.
  Property(cls, "ActiveFrame", &Controller::ActiveFrame, &Controller::ActiveFrame,
           "The active tool frame; selecting one reads its calibration information.");
  Member(cls, "FrameName", &Controller::FrameName, "The name of the active tool frame.");
  Member(cls, "DeleteToolFrame", &Controller::DeleteToolFrame, py::arg("index"),
         "Deletes a tool frame.");
  Member(cls, "StoreRunMemory", &Controller::StoreRunMemory,
         "Stores the run-time memory in the permanent memory.");
  Member(cls, "LoadPermanentMemory", &Controller::LoadPermanentMemory,
         "Loads the permanent memory into the run-time memory.");

  // Tool frame transforms.
  cls.def(
      "ToolFrameData",
      [](ControllerSession& s) {
        std::array<double, 6> transform{};
        Run<void>(s, [&](Controller& c) { c.ToolFrameData(transform); });
        return py::list(py::cast(std::vector<double>(transform.begin(), transform.end())));
      },
      "The active tool frame's transform as a list: translations X, Y, Z in the calibration's "
      "distance unit, then rotations X, Y, Z in degrees. Read once from the controller, then "
      "rescaled from the cache.");
  Member(cls, "CreateToolTransform", &Controller::CreateToolTransform, py::arg("index"),
         py::arg("name"), py::arg("transX"), py::arg("transY"), py::arg("transZ"), py::arg("rotX"),
         py::arg("rotY"), py::arg("rotZ"),
         "Creates tool frame index with a transform in the calibration's units (degrees for the "
         "rotations), copies the active frame's calibration information to it and stores the "
         "run-time memory. A name holding a comma or a control character is refused.");

  // Reset.
  cls.def(
      "Reset",
      [](ControllerSession& s) {
        return Bytes(WithController(s, [](Controller& c) { return c.Reset(); }));
      },
      "Restarts the controller and brings this object into line with it; returns the banner "
      "and the start-up output as bytes.");

  // Calibration information of the active tool frame.
  Member(cls, "CountsPerForce", &Controller::CountsPerForce, "Counts per force unit.");
  Member(cls, "CountsPerTorque", &Controller::CountsPerTorque, "Counts per torque unit.");
  Member(cls, "MaxForce", &Controller::MaxForce, "The rated force.");
  Member(cls, "MaxTorque", &Controller::MaxTorque, "The rated torque.");
  Member(cls, "SerialNumber", &Controller::SerialNumber, "The transducer's serial number.");
  Member(cls, "ForceUnits", &Controller::ForceUnits, "The force unit, e.g. \"N\".");
  Member(cls, "TorqueUnits", &Controller::TorqueUnits, "The torque unit, e.g. \"N-m\".");
  Member(cls, "DistanceUnits", &Controller::DistanceUnits, "The distance unit, e.g. \"m\".");
  Member(cls, "calibrationMatrix", &Controller::calibrationMatrix, py::arg("row"), py::arg("col"),
         "The calibration matrix entry of axis row (0..5: FX..TZ) and gauge col (0..7), read "
         "once from the controller, then cached.");
  Member(cls, "thermistorValue", &Controller::thermistorValue,
         "The transducer's thermistor reading, asked of the controller every time.");
  cls.def(
      "SetCalvex",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        Run<void>(s, [&](Controller& c) { c.SetCalvex(fileName.string()); });
      },
      py::arg("fileName"),
      "Stores the calibration information of a calibration file for the active tool frame.");
  Member(cls, "SetCalibrationInfo", &Controller::SetCalibrationInfo, py::arg("Funits"),
         py::arg("Dunits"), py::arg("ForceCounts"), py::arg("TorqueCounts"),
         py::arg("SerialNumber"),
         "Stores calibration information for the active tool frame: the force and distance "
         "units (the torque unit is force-distance), counts per force and per torque unit and "
         "the serial number. Controllers with firmware 6.0 or later keep the transducer's "
         "serial number that a download set.");

  // Calibration transfer and microcode.
  cls.def(
      "DownloadMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.DownloadMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "Downloads the calibration of a calibration file into tool frame toolFrame (-1: the "
      "file's own), stores its calibration information, restarts the controller and verifies "
      "it. A failed transfer or verification raises nothing: see LastCalibrationResult().");
  cls.def(
      "Download12BitMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.Download12BitMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "Downloads the calibration of a calibration file as a matrix of 16-bit integers, whatever "
      "the controller supports.");
  cls.def(
      "Download16BitMatrix",
      [](ControllerSession& s, const std::filesystem::path& fileName, long long toolFrame) {
        const std::int16_t frame = ToInt16(toolFrame);
        Run<void>(s, [&](Controller& c) { c.Download16BitMatrix(fileName.string(), frame); });
      },
      py::arg("fileName"), py::arg("toolFrame") = -1,
      "Downloads the calibration of a calibration file as a 16-bit matrix (single-precision "
      "entries); a controller without 16-bit support refuses it before anything is sent.");
  Member(cls, "Supports16BitMatrix", &Controller::Supports16BitMatrix,
         "Whether the controller takes a 16-bit matrix (firmware 6.0 or later), learnt by Reset.");
  cls.def(
      "VerifyCalibration",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        return Run<bool>(s, [&](Controller& c) { return c.VerifyCalibration(fileName.string()); });
      },
      py::arg("fileName"),
      "Compares the controller's calibration with a calibration file; True when every value "
      "matches. LastCalibrationResult() tells which value did not.");
  cls.def(
      "LastCalibrationResult",
      [](ControllerSession& s) {
        return WithController(s, [](Controller& c) { return c.LastCalibrationResult(); });
      },
      "What the last download or verification came to (a CalibrationResult): neither raises for "
      "a transfer or a check that failed.");
  cls.def(
      "FlashMicrocode",
      [](ControllerSession& s, const std::filesystem::path& fileName) {
        return Run<bool>(s, [&](Controller& c) { return c.FlashMicrocode(fileName.string()); });
      },
      py::arg("fileName"),
      "Writes the microcode of a Motorola S-record file to the controller, after a warning "
      "that must be answered Yes (answer_yes), and logs it in uploadLog.txt. Returns True also "
      "when the warning was declined or a block did not read back equal: LastFlashResult() "
      "tells.");

  BindCollaborators(m, cls);
  BindMicrocode(m, cls);
  BindBulkReads(m, cls);
}

}  // namespace brellix::python
