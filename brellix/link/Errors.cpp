#include "link/Errors.h"

namespace brellix::errors {

using automation::Error;

Error OpenFailed(const std::string& portName) {
  return Error(errc::kOpenFailed, "Open Failed on " + portName + ".");
}

Error OpenInUse(const std::string& portName) {
  return Error(errc::kOpenInUse,
               "Open Succeeded, but another application may be using " + portName + ".");
}

Error CommandNotAllowed() {
  return Error(errc::kCommandNotAllowed,
               "The commands 'QS' and '^T'(ascii 20) are not allowed by this method.");
}

Error EmptyCommand() { return Error(errc::kEmptyCommand, "You cannot send an empty command"); }

Error InvalidDataMode(long value) {
  return Error(errc::kInvalidValue, std::to_string(value) + " is not a valid data mode");
}

Error InvalidDataType(long value) {
  return Error(errc::kInvalidValue, std::to_string(value) + " is not a valid data type");
}

Error InvalidStartUpBuffer() {
  return Error(errc::kInvalidValue,
               "A start-up buffer cannot hold a double quote or a carriage return");
}

Error NotResponding(Silence where) {
  switch (where) {
    case Silence::kController:
      return Error(errc::kNotResponding, "The Controller is Off or Not Responding");
    case Silence::kAcknowledgement:
      return Error(errc::kNotResponding, "The controller is off or not responding");
    case Silence::kReply:
      return Error(errc::kNotResponding, "The controller is off or not responding.");
    case Silence::kReset:
      return Error(errc::kNotResponding, "Controller is off or is not responding");
    case Silence::kCalInfo:
      return Error(errc::kNotResponding, "Controller is off or not responding.");
  }
  return Error(errc::kNotResponding, "The Controller is Off or Not Responding");
}

Error NoPortOpen() { return Error(errc::kNoPortOpen, "No port has been opened successfully."); }

Error ChecksumFailed() {
  return Error(errc::kChecksumFailed, "Checksum failed for binary communication");
}

Error StreamingNotStarted() { return Error(errc::kStreamingNotStarted, "Streaming not started yet"); }

Error CalInfoNotFound(int frame, const std::string& frameName) {
  return Error(errc::kCalibrationInfo,
               "The calibration information for the transducer at tool frame " +
                   std::to_string(frame) + " (" + frameName +
                   ") could not be found.  Please specify the dat file containing this "
                   "information.");
}

Error CalInfoUnreadable() {
  return Error(errc::kCalibrationInfo, "The calibration info could not be read.");
}

Error MicrocodeCorrupt() { return Error(errc::kMicrocodeCorrupt, "Microcode is corrupt"); }

Error No16BitDownloads() {
  return Error(errc::kNo16BitDownloads, "This controller does not support 16-bit downloads");
}

Error CalFileNotAccepted(const std::string& why) {
  return Error(errc::kCalFileNotAccepted, "Calibration file not accepted: " + why);
}

Error NvramCorrupted() {
  return Error(errc::kNvramCorrupted, "Controller's nonvolatile memory was corrupted");
}

Error ControllerRefusal(int code, const std::string& report) {
  return Error(errc::FromController(code), "Error Message From Controller: " + report);
}

Error ControllerReport(int code, const std::string& report) {
  return Error(errc::FromController(code), report);
}

Error NotAvailable(const std::string& member) {
  return Error(errc::kNotAvailable, member + " is not available in this build of Brellix");
}

}  // namespace brellix::errors
