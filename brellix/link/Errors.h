#pragma once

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

automation::Error OpenFailed(const std::string& portName);
automation::Error OpenInUse(const std::string& portName);
automation::Error CommandNotAllowed();
automation::Error EmptyCommand();
automation::Error InvalidDataMode(long value);
automation::Error InvalidDataType(long value);
// A start-up buffer that would break out of its quotes on the command line.
automation::Error InvalidStartUpBuffer();
automation::Error NotResponding(Silence where);
automation::Error NoPortOpen();
automation::Error ChecksumFailed();
automation::Error StreamingNotStarted();
automation::Error CalInfoNotFound(int frame, const std::string& frameName);
automation::Error CalInfoUnreadable();
// A calibration file the controller cannot take; `why` names the value.
automation::Error CalFileNotAccepted(const std::string& why);
automation::Error MicrocodeCorrupt();
automation::Error No16BitDownloads();
automation::Error NvramCorrupted();
// A refusal (NAK) of a command line: the controller's code and its report.
automation::Error ControllerRefusal(int code, const std::string& report);
// An unsolicited report of the controller (monitor conditions, code 100..150), as it stands.
automation::Error ControllerReport(int code, const std::string& report);
// A member this build cannot carry out yet.
automation::Error NotAvailable(const std::string& member);

}  // namespace brellix::errors
