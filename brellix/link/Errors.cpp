// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/Errors.h"

namespace brellix::errors {

using automation::Error;

namespace {

// The fixed text of an error, then its reason as a sentence of its own.
Error WithReason(std::uint32_t number, const std::string& text, const std::string& reason) {
  // An empty reason returns the bare text, so the message does not end in a stray space.
  if (reason.empty()) return Error(number, text);
  // The reason goes in twice: inside the message for a reader, and as a separate argument so it
  // can be had without the fixed text. With "Permission denied" for port ttyS0, OpenFailed reads
  // "Open Failed on ttyS0. Permission denied".
  return Error(number, text + " " + reason, reason);
}

}  // namespace

Error OpenFailed(const std::string& portName, const std::string& reason) {
  return WithReason(errc::kOpenFailed, "Open Failed on " + portName + ".", reason);
}

// Carries its own number, so a caller can tell a port that is in use from one that failed to open
// without comparing texts.
Error OpenInUse(const std::string& portName, const std::string& reason) {
  return WithReason(errc::kOpenInUse,
                    "Open Succeeded, but another application may be using " + portName + ".",
                    reason);
}

// The '^T' in the text is the single control character with decimal code 20, not a caret followed
// by a letter.
Error CommandNotAllowed() {
  return Error(errc::kCommandNotAllowed,
               "The commands 'QS' and '^T'(ascii 20) are not allowed by this method.");
}

Error EmptyCommand() {
  return Error(errc::kEmptyCommand, "You cannot send an empty command");
}

// Shares kInvalidValue with the other refusals of a value below, so the text alone says which
// setting was wrong.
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

// `why` completes the sentence after the colon and is also passed on its own.
Error InvalidCalibrationInfo(const std::string& why) {
  return Error(errc::kInvalidValue, "The calibration information cannot be stored: " + why, why);
}

Error InvalidFrameName() {
  return Error(errc::kInvalidValue, "A tool frame name cannot hold a comma or a control character");
}

// Every case gives the same number; the texts differ in capitals, article and final period, so
// code that compares messages depends on the exact spelling here.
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
  // Reached when `where` holds none of the listed values. Without this return the function would
  // run off its end, which is undefined behaviour.
  return Error(errc::kNotResponding, "The Controller is Off or Not Responding");
}

// Keeps the number and text of NotResponding for the same `where`, so callers that test for
// silence catch this too; the detail tells the difference. `awaited` must be a noun phrase: 500
// and "a prompt" give "sent 500 characters without a prompt".
Error Flooded(Silence where, std::size_t count, const std::string& awaited) {
  return NotResponding(where).WithDetail(
      "the controller sent " + std::to_string(count) + " characters without " + awaited +
      ": it keeps sending something else (the records of a stream that an earlier program "
      "started and never stopped, another data format); restart it (OpenPort with "
      "ResetOnOpen)");
}

// Also numbered kNotResponding, although something did arrive. The final period is added here, so
// `what` comes without one.
Error Garbled(const std::string& what) {
  return Error(errc::kNotResponding,
               "The controller's answer was garbled on the line: " + what + ".");
}

Error NoPortOpen() {
  return Error(errc::kNoPortOpen, "No port has been opened successfully.");
}

// Unlike in OpenFailed, the reason stays out of the message and travels as the separate argument.
Error DeviceGone(const std::string& portName, const std::string& reason) {
  return Error(errc::kDeviceGone,
               "The device on " + portName +
                   " has gone: it was unplugged, switched off or closed at its other end. Close "
                   "the port and open it again once it is back.",
               reason);
}

Error ChecksumFailed() {
  return Error(errc::kChecksumFailed, "Checksum failed for binary communication");
}

Error StreamingNotStarted() {
  return Error(errc::kStreamingNotStarted, "Streaming not started yet");
}

// Frame 2 named "Gripper" reads "at tool frame 2 (Gripper)"; an empty name leaves empty
// parentheses.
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

Error CalInfoNotStored(const std::string& why) {
  return Error(errc::kCalInfoNotStored, "The calibration information could not be stored: " + why,
               why);
}

// The message is fixed; what condition things were left in is told by `state` alone.
Error Interrupted(const std::string& state) {
  return Error(errc::kInterrupted, "The operation was interrupted", state);
}

Error MicrocodeCorrupt() {
  return Error(errc::kMicrocodeCorrupt, "Microcode is corrupt");
}

Error No16BitDownloads() {
  return Error(errc::kNo16BitDownloads, "This controller does not support 16-bit downloads");
}

Error CalFileNotAccepted(const std::string& why) {
  return Error(errc::kCalFileNotAccepted, "Calibration file not accepted: " + why);
}

Error NvramCorrupted() {
  return Error(errc::kNvramCorrupted, "Controller's nonvolatile memory was corrupted");
}

Error RecordShape(const std::string& assumed, bool generationKnown, const std::string& received) {
  std::string text =
      "The data record does not match the data format this object assumes (" + assumed + ").";
  // The advice depends on whether the generation is known, because the generation sets the field
  // widths: once known, a garbled line or a format changed elsewhere remains to be explained;
  // until then the assumed widths themselves are in doubt.
  if (generationKnown) {
    text +=
        " A record garbled on the line reads so once; when it keeps happening, the controller's "
        "format was changed without this object (a format command sent as a command line, "
        "another program): set the format through the object (DataMode, DataType, checkSum, "
        "EnableAxes) or restart the controller (Reset).";
  } else {
    text +=
        " Without a restart the object knows neither the controller's data format nor its "
        "firmware generation, which sets the field widths: restart the controller (OpenPort "
        "with ResetOnOpen), or set the data format in the same session.";
  }
  // What came instead is kept apart from the text, which already holds the assumed format and the
  // advice.
  return Error(errc::kRecordShape, text, received);
}

// Gives the same number as ControllerReport for the same code; the prefix is the whole difference.
Error ControllerRefusal(int code, const std::string& report) {
  return Error(errc::FromController(code), "Error Message From Controller: " + report);
}

Error ControllerReport(int code, const std::string& report) {
  return Error(errc::FromController(code), report);
}

Error ChecksumInFile(const std::string& detail) {
  return Error(errc::kMicrocodeFileChecksum, "Checksum in file failed.", detail);
}

// Numbered as a runtime error rather than from errc, so a test for the errc file errors does not
// match it.
Error NoMicrocodeData(const std::string& detail) {
  return automation::RuntimeError(automation::runtime::kSubscriptOutOfRange).WithDetail(detail);
}

Error FwCommandFailed(const std::string& blockCode) {
  return Error(errc::kFwCommandFailed,
               "There was a problem writing the fw command for block " + blockCode);
}

// Shares its number with FwCommandFailed. `addressHex` comes without "0x": "40000", the first
// address past the end, reads "at 0x40000". The text promises that nothing was sent, so this may
// be raised only before the first write.
Error BlockOutsideMemory(const std::string& addressHex) {
  return Error(errc::kFwCommandFailed,
               "There was a problem writing the fw command for block error: the file holds data "
               "at 0x" +
                   addressHex +
                   ", outside the controller's memory from 0x4000 to 0x3FFFF; nothing was sent");
}

// `where` continues the sentence after "the controller" and so starts with a verb, as in "did not
// answer".
Error MicrocodeStopped(const std::string& where) {
  return Error(errc::kMicrocodeSilent, "The microcode update stopped: the controller " + where);
}

Error UploadLogFailed(const std::string& path, const std::string& why) {
  return Error(errc::kUploadLogFailed, "The upload log " + path + " " + why);
}

}  // namespace brellix::errors
