// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>

#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"

// Every error the Controller reports itself, built in one place so each description is written
// once. The five not-responding texts differ by where the silence was met.
namespace brellix::errors {

enum class Silence {
  kController,       // "The Controller is Off or Not Responding"
  kAcknowledgement,  // "The controller is off or not responding"
  kReply,            // "The controller is off or not responding."
  kReset,            // "Controller is off or is not responding"
  kCalInfo,          // "Controller is off or not responding."
};

// The fixed text, then the reason when the port said why ("Open Failed on /dev/ttyUSB0. There
// is no such device."); the reason is the error's detail too.
automation::Error OpenFailed(const std::string& portName, const std::string& reason = {});
automation::Error OpenInUse(const std::string& portName, const std::string& reason = {});
automation::Error CommandNotAllowed();
automation::Error EmptyCommand();
automation::Error InvalidDataMode(long value);
automation::Error InvalidDataType(long value);
// A start-up buffer that would break out of its quotes on the command line.
automation::Error InvalidStartUpBuffer();
// Calibration information given to SetCalibrationInfo that the controller cannot store;
// `why` names the value.
automation::Error InvalidCalibrationInfo(const std::string& why);
// A tool frame name that would change the command line that creates the frame.
automation::Error InvalidFrameName();
automation::Error NotResponding(Silence where);
// The same silence error for a controller that kept sending `count` characters without ever
// sending what the reader waits for (`awaited`, e.g. "an ACK or a NAK"): one still streaming
// for an earlier program, one in another data format, a line picking up noise.
automation::Error Flooded(Silence where, std::size_t count, const std::string& awaited);
// An answer whose separators were lost or changed on the line, so that its values cannot be
// told apart; `what` says where.
automation::Error Garbled(const std::string& what);
automation::Error NoPortOpen();
// A read or a write on a port whose device has gone (a pseudo-terminal closed at its other end,
// an adapter unplugged, a device server that closed or reset the connection). `reason` is what
// the system reported, for the detail.
automation::Error DeviceGone(const std::string& portName, const std::string& reason);
// A long write that stopped at the host's request; `state` says where it stopped and what the
// controller holds, and becomes the detail.
automation::Error Interrupted(const std::string& state);
automation::Error ChecksumFailed();
automation::Error StreamingNotStarted();
automation::Error CalInfoNotFound(int frame, const std::string& frameName);
automation::Error CalInfoUnreadable();
// A store of calibration information that the controller did not let finish; `why` says where.
automation::Error CalInfoNotStored(const std::string& why);
// A calibration file the controller cannot take; `why` names the value.
automation::Error CalFileNotAccepted(const std::string& why);
automation::Error MicrocodeCorrupt();
automation::Error No16BitDownloads();
automation::Error NvramCorrupted();
// A data record that does not have the shape the object expects. `assumed` names the format
// ("ASCII, data type R, axes FX FY FZ TX TY TZ, narrow fields"); `generationKnown` tells
// whether a restart told the firmware generation, on which the fields of data type R depend;
// `received` says what came instead, and becomes the detail.
automation::Error RecordShape(const std::string& assumed, bool generationKnown,
                              const std::string& received);
// A refusal (NAK) of a command line: the controller's code and its report.
automation::Error ControllerRefusal(int code, const std::string& report);
// An unsolicited report of the controller (monitor conditions, code 100..150), as it stands.
automation::Error ControllerReport(int code, const std::string& report);

// The microcode update. A file whose records fail their test (the fixed sentence, and which
// line and why as the detail); a file without data for the controller's memory (error 9 with the
// platform's text, what is missing as the detail); the second wrong echo of a block's "FW" line; a
// block the controller has no code for (a record outside its memory); a controller that stopped
// answering, and where; an upload log that cannot be created or written, where and why.
automation::Error ChecksumInFile(const std::string& detail);
automation::Error NoMicrocodeData(const std::string& detail);
automation::Error FwCommandFailed(const std::string& blockCode);
automation::Error BlockOutsideMemory(const std::string& addressHex);
automation::Error MicrocodeStopped(const std::string& where);
automation::Error UploadLogFailed(const std::string& path, const std::string& why);

}  // namespace brellix::errors
