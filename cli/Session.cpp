// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Session.h"

#include <algorithm>
#include <set>

#include "Output.h"
#include "TraceFile.h"
#include "brellix/CountingPort.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/TerminalUserInterface.h"
#include "brellix/TracingPort.h"
#include "brellix/VirtualClock.h"

namespace brellix::cli {
namespace {

// The text after "Version " in the banner up to the end of its word: the library keeps the
// version as a number, which drops what the controller wrote after it ("5.20" becomes 5.2).
std::string VersionText(const std::string& banner) {
  // The search text is 8 characters long, hence the at + 8 below; further blanks are skipped too.
  // "Version 5.20\r\n>" gives "5.20", and a banner without the word gives an empty text.
  std::size_t at = banner.find("Version ");
  if (at == std::string::npos) return "";
  at = banner.find_first_not_of(' ', at + 8);
  if (at == std::string::npos) return "";
  // The prompt sign also ends the word, for a banner with nothing between the two. If no end is
  // found, the rest of the banner is taken.
  std::size_t end = banner.find_first_of(" \t\r\n>", at);
  return banner.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// Sets `port` and `ports` together: Open refuses options that still list several ports, so a copy
// with only `port` changed could not be opened.
GlobalOptions ForOnePort(const GlobalOptions& options, const std::string& port) {
  GlobalOptions one = options;
  one.port = port;
  one.ports = {port};
  return one;
}

std::vector<std::string> SeveralPorts(const GlobalOptions& options,
                                      const std::vector<std::string>& own) {
  // The command's own ports replace the global ones; the two lists are not merged.
  std::vector<std::string> ports = !own.empty() ? own : options.ports;
  if (ports.empty() && !options.port.empty()) ports.push_back(options.port);
  if (ports.empty()) {
    throw UsageError(
        "no port given: use --port NAME once for each controller (a device such as "
        "/dev/ttyUSB0, tcp://host:port, or sim: for the simulated controller)");
  }
  std::set<std::string> seen;
  for (const std::string& port : ports) {
    // Names are compared as text. A repeated one is refused here, before any port is opened.
    if (!seen.insert(port).second) throw UsageError("--port " + port + " is given twice");
  }
  if (ports.size() > 1 && !options.trace.empty()) {
    throw UsageError("--trace takes the line of one controller: give it with one --port");
  }
  return ports;
}

Session::Session(GlobalOptions options) : options_(std::move(options)) {}

Session::~Session() = default;

Controller& Session::Open() {
  return Open(!options_.noReset);
}

// For commands that write the calibration information, which may be missing or unreadable
// beforehand. The port is opened without a restart, and the restart then follows with leave to
// fail on that information. A session that is already open is returned without another restart.
Controller& Session::OpenToStore() {
  if (controller_) return *controller_;
  Open(false);
  if (!options_.noReset) Reset(true);
  return *controller_;
}

Controller& Session::Open(bool reset) {
  // Opening happens once, so `reset` counts only on the first call. It also ends the circle
  // between Open and Reset: each calls the other, but by then the controller exists.
  if (controller_) return *controller_;
  if (options_.ports.size() > 1) {
    throw UsageError("--port is given " + std::to_string(options_.ports.size()) +
                     " times, but this command takes one controller (stream and dashboard "
                     "take several)");
  }
  if (options_.port.empty()) {
    throw UsageError(
        "no port given: use --port NAME (a device such as /dev/ttyUSB0, "
        "tcp://host:port, or sim: for the simulated controller)");
  }
  // One clock goes to the port, the trace and the controller, so all three agree on the time, real
  // or virtual.
  std::shared_ptr<Clock> clock = RealClock();
  if (options_.virtualClock) {
    // Only the simulator inside this program can keep its time with a clock that jumps.
    if (!options_.port.starts_with("sim:")) {
      throw UsageError("--virtual-clock needs a sim: port, not " + options_.port);
    }
    clock = std::make_shared<VirtualClock>();
  }
  // The ports are nested: the device innermost, the trace around it when one is asked for, and the
  // byte counter outermost.
  std::unique_ptr<SerialPort> port = std::make_unique<Port>(clock);
  if (!options_.trace.empty()) {
    port = std::make_unique<TracingPort>(std::move(port),
                                         std::make_shared<TraceFile>(options_.trace), clock);
  }
  auto counting = std::make_unique<CountingPort>(std::move(port));
  // A borrowed pointer, taken before the counter is moved into the controller, which owns it from
  // then on. It must not be used after the controller is gone.
  counter_ = counting.get();

  HeadlessPolicy policy;
  policy.answerYes = options_.yes;
  if (!options_.repairFile.empty()) policy.openFile = options_.repairFile;
  // --yes and --no answer every question; without them a person at the terminal is asked.
  bool ask = !options_.yes && !options_.no;
  auto ui = std::make_shared<TerminalUserInterface>(policy, ask);

  controller_ = std::make_unique<Controller>(std::move(counting), clock, ui);
  // The restart follows the open as OpenPort's own would, but here, so that its banner is kept.
  controller_->ResetOnOpen(false);
  if (options_.timeout) controller_->TimeOut(*options_.timeout);
  controller_->OpenPort(options_.port, options_.options);
  // Safe to call from here because controller_ is already set, so the Open(false) inside Reset
  // returns at once.
  if (reset) Reset();
  return *controller_;
}

std::string Session::Reset(bool mayMissCalInfo) {
  // Cleared first, so that a restart that fails does not leave the version of an earlier one.
  // RecordingHeader takes an empty text to mean that there was no restart.
  firmwareText_.clear();
  // Opens without a restart if need be, since the restart comes right below and would otherwise
  // happen twice.
  Controller& c = Open(false);
  std::string banner;
  try {
    banner = c.Reset();
  } catch (const automation::Error& e) {
    // The restart has told the generation before it read the information.
    if (!mayMissCalInfo || e.Number() != errc::kCalibrationInfo || c.FirmwareVersion() <= 0.0) {
      // The failure is passed over only if the caller allows it, the error is about calibration
      // information and the generation is known; calibration queries need that generation.
      throw;
    }
    Note("the restart could not read the calibration information of the active tool frame (" +
         ErrorText(e) + "); it is stored now");
  }
  firmwareText_ = VersionText(banner);
  return banner;
}

// At least 1, even when no port is named, so a loop over the ports still runs once and Open
// reports the missing port.
std::size_t Session::PortCount() const {
  return std::max<std::size_t>(1, options_.ports.size());
}

Session& Session::ForPort(std::size_t index) {
  // With one port this session serves itself, whatever the index, so its open controller is shared
  // and not opened again.
  if (options_.ports.size() <= 1) return *this;
  const std::vector<std::string> ports = SeveralPorts(options_);
  // Sized once, with empty places. Each session is made when its port is first asked for and kept,
  // so later calls get the same one with its controller and bias commands. An index past the end
  // throws.
  if (perPort_.empty()) perPort_.resize(ports.size());
  std::unique_ptr<Session>& session = perPort_.at(index);
  if (!session) session = std::make_unique<Session>(ForOnePort(options_, ports[index]));
  return *session;
}

std::uint64_t Session::ReceivedBytes() const {
  // There is no counter until Open has built the ports, so an unopened session reports 0.
  return counter_ ? counter_->Received() : 0;
}

std::uint64_t Session::SentBytes() const {
  return counter_ ? counter_->Sent() : 0;
}

void RequireGeneration(const Controller& controller) {
  // A version of zero means that no restart has told the generation yet.
  if (controller.FirmwareVersion() > 0.0) return;
  throw UsageError(
      "this command reads the calibration information of the tool frame, which needs the "
      "controller's restart to tell its firmware generation: run it without --no-reset");
}

}  // namespace brellix::cli
