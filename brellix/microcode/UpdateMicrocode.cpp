// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The microcode update: the warning, the file, the unlock, the update mode and the blocks.
#include <cmath>

#include "brellix/UnlockCode.h"
#include "brellix/UploadLogFolder.h"
#include "brellix/WireBytes.h"
#include "link/Errors.h"
#include "link/ReplyText.h"
#include "microcode/LogFolder.h"
#include "microcode/MicrocodeTransfer.h"
#include "ui/SilentProgressView.h"

namespace brellix::microcode {
namespace {

const std::string kCr(1, wire::kCr);
constexpr std::uint32_t kStartBlock = 0x4000;
// No answer of the update is this long; a controller that keeps sending is not answering.
constexpr std::size_t kMaxReply = 64 * 1024;

constexpr const char* kWarning =
    "Warning: Microcode downloading is a sensitive process. Please make sure your computer is "
    "connected to a UPS and shut down other programs that may be running before updating the "
    "microcode.  Are you sure you want to continue?";

// Reads single characters until `done` says the text is complete. A read that brings nothing
// (the port's time-out) or an answer that never ends stops the update: `where` says at what.
template <class Done>
std::string ReadUntil(SerialPort& port, Done done, const std::string& where) {
  std::string text;
  while (!done(text)) {
    std::string c = port.Read(1);
    if (c.empty()) throw errors::MicrocodeStopped("sent nothing more " + where);
    if (text.size() >= kMaxReply) throw errors::MicrocodeStopped("did not stop sending " + where);
    text += c;
  }
  return text;
}

// The characters waiting at the port, read one at a time.
std::string ReadWaiting(SerialPort& port, const std::string& where) {
  std::string text;
  while (port.InputCount() >= 1) {
    if (text.size() >= kMaxReply) throw errors::MicrocodeStopped("did not stop sending " + where);
    text += port.Read(1);
  }
  return text;
}

void Send(MicrocodeTransfer& context, const std::string& line) {
  context.microcodePort.WriteString(line);
}

// Ends the update with error 2492 when the host asked it to stop. Called at the start of a
// step, where the block before has been written and read back whole.
void StopIfInterrupted(MicrocodeTransfer& context) {
  if (context.interruption == nullptr || !context.interruption->Take()) return;
  if (!context.inUpdateMode) {
    throw errors::Interrupted(
        std::string("the microcode update stopped before the controller erased its microcode: ") +
        (context.microcodeCorrupt ? "it still runs only its boot loader"
                                  : "it runs the microcode it ran"));
  }
  const std::vector<std::string>& written = context.result.blocksWritten;
  std::string state = "the microcode update stopped after " + std::to_string(written.size()) +
                      " of its " + std::to_string(context.blocksPlanned) + " blocks";
  state += written.empty() ? " (the controller had erased its microcode)"
                           : " (the last one written: " + written.back() + ")";
  throw errors::Interrupted(state +
                            ": the controller's microcode is incomplete, and it starts only its "
                            "boot loader until an update runs to its end; the upload log holds "
                            "what was done");
}

void ShowStep(MicrocodeTransfer& context, const std::string& text) {
  context.microcodeLabel->SetLabel(text);
  context.ui.Yield();
  StopIfInterrupted(context);
}

// The unlock, on a controller that runs its microcode or only its boot loader. The log is
// written but not kept: an update that stops here leaves the last one in place.
void Unlock(MicrocodeTransfer& context) {
  SerialPort& port = context.microcodePort;
  UploadLog& log = *context.uploadLog;
  if (context.microcodeCorrupt) {
    // The boot loader answers a carriage return with one.
    Send(context, kCr);
    log.Entry("Wrote:", kCr);
    std::string reply = ReadUntil(
        port, [](const std::string& t) { return !t.empty() && t.back() == wire::kCr; },
        "after the carriage return that wakes its boot loader; nothing else was sent");
    log.Entry("Read:", reply);
    context.clock.Pause(0.6);
  } else {
    Send(context, UnlockCode() + kCr);
    log.Entry("Wrote:", std::string(kMaskedUnlockCode) + kCr);
    std::string reply = ReadUntil(
        port, [](const std::string& t) { return !t.empty() && t.back() == wire::kPrompt; },
        "before the prompt that answers the unlock code; nothing else was sent");
    log.Entry("Read:", reply);
  }
  log.Keep();
  context.result.uploadLog = log.Path();
}

void EnterUpdateMode(MicrocodeTransfer& context) {
  SerialPort& port = context.microcodePort;
  UploadLog& log = *context.uploadLog;
  Send(context, "FU" + kCr);
  log.Entry("Wrote:", "FU" + kCr);
  std::string question = ReadUntil(
      port, [](const std::string& t) { return !t.empty() && t.back() == '?'; },
      "before the question that answers \"FU\"; no block was written");
  log.Entry("Read:", question);
  log.Entry("Wrote:", "Y" + kCr);
  Send(context, "Y" + kCr);
  context.inUpdateMode = true;
  context.clock.Pause(0.6);
  log.Entry("Read:", ReadWaiting(port, "after the answer \"Y\" to its update question"));
}

}  // namespace

bool UpdateMicrocode(MicrocodeTransfer& context, const std::string& fileName) {
  SilentProgressView unseen;
  if (context.microcodeBar == nullptr) context.microcodeBar = &unseen;
  if (context.microcodeLabel == nullptr) context.microcodeLabel = &unseen;
  struct Release {
    MicrocodeTransfer& context;
    ProgressView* unseen;
    ~Release() {
      // The log is closed on every way out; the views outlive the update only when they are
      // the caller's.
      context.uploadLog.reset();
      if (context.microcodeBar == unseen) context.microcodeBar = nullptr;
      if (context.microcodeLabel == unseen) context.microcodeLabel = nullptr;
    }
  } release{context, &unseen};

  if (context.ui.MessageBox(kWarning, "Microcode Update", MessageButtons::YesNo,
                            MessageIcon::Exclamation) != MessageAnswer::Yes) {
    return false;
  }
  context.result.confirmed = true;

  // The whole file is read, checked and laid out before anything goes to the controller.
  ShowStep(context, "Reading Code");
  SRecordList records = ReadSRecordLines(fileName);
  ShowStep(context, "Sorting Code");
  SortRecords(records);
  const UpdatePlan plan = PlanUpdate(records);
  context.blocksPlanned = plan.blocks.size();

  ProgressView& bar = *context.microcodeBar;
  bar.SetMinimum(0);
  bar.SetMaximum(plan.barMaximum);
  bar.SetValue(0);

  context.uploadLog = std::make_unique<UploadLog>(UploadLogFolderForUpdate());
  Unlock(context);
  EnterUpdateMode(context);
  for (const PlannedBlock& planned : plan.blocks) WriteBlock(context, planned);
  context.uploadLog->Close();
  context.result.completed = true;
  return true;
}

std::string WriteBlock(MicrocodeTransfer& context, const PlannedBlock& planned) {
  SerialPort& port = context.microcodePort;
  ProgressView& bar = *context.microcodeBar;
  UploadLog& log = *context.uploadLog;
  const MicrocodeBlock& block = planned.block;
  const std::string& command = planned.command;

  const double startValue = std::nearbyint(bar.Value());
  ShowStep(context, "Downloading data to address 0x" + link::Hex(block.base));
  log.Entry("Wrote:", command + kCr);

  // Each character goes out alone and must come back as it went.
  std::string received;
  received.reserve(command.size() + 1024);
  std::string one(1, '\0');
  const double n = static_cast<double>(command.size());
  float shown = bar.Value();
  int mismatches = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    one[0] = command[i];
    port.WriteString(one);
    std::string echo = port.Read(1);
    if (!echo.empty()) received += echo[0];
    if (echo.size() != 1 || echo[0] != command[i]) {
      if (++mismatches == 2) {
        // What the second wrong echo was tells a controller that fell silent from a noisy line.
        throw errors::FwCommandFailed(block.code)
            .WithDetail(echo.empty() ? "no echo came within the port's time-out"
                                     : "character " + std::to_string(i + 1) +
                                           " of the line came "
                                           "back as another");
      }
      context.result.echoMismatches.push_back(block.code);
      context.clock.Pause(0.5);
      port.Read(port.InputCount());  // whatever came with the wrong echo is dropped
    }
    const auto value =
        static_cast<float>(startValue + std::nearbyint(static_cast<double>(i + 1) / n * 4096.0));
    if (value != shown) {
      bar.SetValue(value);
      shown = value;
    }
  }

  Send(context, kCr);
  context.clock.Pause(3.0);
  const std::string where = "after the \"FW\" line of block " + block.code;
  for (;;) {
    if (port.InputCount() > 0) {
      if (received.size() >= command.size() + kMaxReply) {
        throw errors::MicrocodeStopped("did not stop sending " + where);
      }
      received += port.Read(1);
      continue;
    }
    context.clock.Pause(0.5);
    if (port.InputCount() == 0) break;
  }
  log.Entry("Read:", received);
  context.result.blocksWritten.push_back(block.code);

  if (block.base == kStartBlock) {
    // Writing the start block locks the controller again: it reads nothing back before the code.
    Send(context, UnlockCode() + kCr);
    log.Entry("Wrote:", std::string(kMaskedUnlockCode) + kCr);
  }

  const std::string readCommand = FlashReadCommand(block.code) + kCr;
  log.Entry("Wrote: ", readCommand);
  Send(context, readCommand);
  std::string readBack;
  for (std::string c = port.Read(1); !c.empty(); c = port.Read(1)) {
    if (readBack.size() >= kMaxReply) {
      throw errors::MicrocodeStopped("did not stop sending after \"FR\" for block " + block.code);
    }
    readBack += c;
  }
  log.Entry("Read:", readBack);
  const std::string_view data = std::string_view(command).substr(10, 2 * kBlockSize);
  if (readBack.find(data) == std::string::npos) {
    context.result.readBackDiffered.push_back(block.code);
    context.ui.MessageBox("Error Uploading", "", MessageButtons::Ok, MessageIcon::None);
  }
  return received;
}

}  // namespace brellix::microcode
