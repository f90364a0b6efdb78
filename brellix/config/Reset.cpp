// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Restarting the controller, learning its generation, and repairing corrupted memory or
// microcode with the user's help.
#include <charconv>

#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/UserInterface.h"
#include "brellix/WireBytes.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReadLimits.h"
#include "link/ReplyText.h"

namespace brellix {
namespace {

const std::string kNvramCorrupted = "!! NVRAM corrupted !!";
// A banner or start-up output that keeps coming without its prompt is not a controller
// starting up; the reset gives up after this much of it, or after this long.
constexpr std::size_t kMaxStartupOutput = limits::kReply;
constexpr double kMaxStartupSeconds = 5.0;
// Restarts sent before a controller that answers without its banner is given up.
constexpr int kRestarts = 2;

// Where "Version " stands in the text from `from` on, when a version number follows it; npos
// when there is none, or when what follows is no number (a digit lost on the line).
std::size_t FirmwareVersionAt(const std::string& text, std::size_t from) {
  std::size_t at = text.find("Version ", from);
  if (at == std::string::npos || at + 8 >= text.size()) return std::string::npos;
  const char first = text[at + 8];
  return first >= '0' && first <= '9' ? at : std::string::npos;
}

}  // namespace

std::string ControllerImpl::Reset() {
  try {
    return ResetController(false);
  } catch (const automation::Error& e) {
    ThrowExplained(e);
  }
}

std::string ControllerImpl::ResetController(bool afterMicrocodeUpdate) {
  EnsurePortOpen();
  clock->Pause(0.2);
  if (port->InputCount() > 0) {
    // Something is talking already: perhaps a monitor condition that keeps reporting.
    ForceMonitoringOff();
    Purge();
  }
  clock->Pause(0.2);
  InitDefaults();

  // The banner, up to the first prompt.
  std::string text;
  bool nvramSeen = false;
  // Characters come one at a time, so the report shows first at the end of the text.
  auto noteCorruption = [&](bool atEnd) {
    if (nvramSeen) return;
    if (atEnd ? !text.ends_with(kNvramCorrupted)
              : text.find(kNvramCorrupted) == std::string::npos) {
      return;
    }
    if (!restoreMemory) throw errors::NvramCorrupted();
    AcknowledgeNvramCorrupted();
    nvramSeen = true;
  };
  std::size_t version = std::string::npos;
  std::size_t bannerStart = 0;  // where the answer to the last restart begins in `text`
  for (int restart = 1;; ++restart) {
    port->WriteByte(wire::kCtrlW);
    if (port->InputCount() == 0) clock->Pause(0.2);
    bannerStart = text.size();
    bool downloadEnded = false;
    while (true) {
      if (text.size() - bannerStart > kMaxStartupOutput) {
        throw errors::Flooded(errors::Silence::kReset, text.size() - bannerStart,
                              "the prompt after its banner");
      }
      std::string ch = port->Read(1);
      if (ch.empty()) {
        clock->Pause(0.2);
        if (port->InputCount() == 0) throw errors::NotResponding(errors::Silence::kReset);
        continue;
      }
      text += ch;
      noteCorruption(true);
      if (ch[0] == wire::kCtrlW) {
        // The reset character came back: only the boot loader is running, unless the
        // controller stopped to report its memory.
        for (std::string more = port->Read(1); !more.empty(); more = port->Read(1)) {
          text += more;
          if (text.size() - bannerStart > kMaxStartupOutput) break;
        }
        if (text.find(kNvramCorrupted) == std::string::npos) {
          // A download the host left halfway echoes the reset character as a byte of its
          // matrix, as a boot loader does; it has ended now, and the next restart starts the
          // controller afresh.
          // (Right after an update it is the boot loader's: no download ran.)
          downloadEnded = !afterMicrocodeUpdate && LeftDownloadMode();
          if (downloadEnded) break;
          return RepairMicrocode(afterMicrocodeUpdate);
        }
        noteCorruption(false);
        continue;
      }
      if (ch[0] == wire::kPrompt) break;
    }
    if (!downloadEnded) {
      version = FirmwareVersionAt(text, bannerStart);
      if (version != std::string::npos) break;
    }
    if (restart == kRestarts) {
      throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange)
          .WithDetail("the controller answered " + std::to_string(kRestarts) +
                      " restarts without a banner that tells its firmware version");
    }
    // What came up to the prompt was no banner: the controller took the reset character in
    // another mode (a download waiting for its acknowledgement ends with a report there), or
    // the banner was garbled on the line. One more restart finds it started afresh.
  }

  // The firmware version, and with it the generation.
  std::string_view number = std::string_view(text).substr(version + 8);
  number = number.substr(0, number.find(wire::kCr));
  firmwareVersion = link::LeadingNumber(number);
  // "Loaded:" is judged on the banner that gave the version, not on what a restart before it
  // printed.
  generation.Told(firmwareVersion,
                  link::ContainsNoCase(std::string_view(text).substr(bannerStart), "Loaded:"));

  // What the start-up buffer prints, a line at a time. The phase ends when the prompt (or,
  // after an error report, any character) is followed by 0.2 s of silence.
  bool startupErrorSeen = false;
  std::int32_t waiting = port->InputCount();
  std::size_t startupLength = 0;
  const double startupBegun = clock->Now();
  while (waiting > 0) {
    std::string line;
    char ch = 0;
    do {
      if (startupLength > kMaxStartupOutput || clock->Now() - startupBegun > kMaxStartupSeconds) {
        throw errors::Flooded(errors::Silence::kReset, startupLength,
                              "a pause after its start-up output");
      }
      std::int32_t b = port->ReadByte();
      if (b < 0) throw errors::NotResponding(errors::Silence::kReset);
      ch = static_cast<char>(b & 0xFF);
      line += ch;
      ++startupLength;
      waiting = port->InputCount();
      if (waiting == 0) {
        if (ch == wire::kPrompt || startupErrorSeen) {
          clock->Pause(0.2);
          waiting = port->InputCount();
        } else {
          waiting = 1;  // mid-line: the rest is on its way
        }
      }
    } while (waiting != 0 && ch != wire::kCr);
    if (ScanStartupError(line) != 0) {
      ForceMonitoringOff();
      startupErrorSeen = true;
      // Switching monitoring off read what was waiting; the phase goes on only if more comes.
      waiting = port->InputCount();
      if (waiting == 0) {
        clock->Pause(0.2);
        waiting = port->InputCount();
      }
    }
    text += line;
    if (link::ContainsNoCase(line, std::string("QS") + wire::kCr)) {
      port->WriteByte(wire::kCtrlT);  // the start-up buffer started a stream: stop it
    }
  }

  ApplyStartupSettings();

  if (nvramSeen) {
    bool use16 = false;
    if (generation.Newer()) {
      use16 = ui->MessageBox(
                  "This controller supports a 16-bit matrix.  Would you like to download in "
                  "16-bit mode?",
                  "Choose Download Method", MessageButtons::YesNo,
                  MessageIcon::None) == MessageAnswer::Yes;
    }
    std::optional<std::string> file =
        ui->OpenFile("Dat Files (*.dat) | *.dat", "Download Calibration", kFileMustExist);
    if (file && !file->empty()) {
      if (use16) {
        Download16BitMatrix(*file, -1);
      } else {
        DownloadMatrix(*file, -1);
      }
      return text;
    }
  }
  if (startupErrorSeen && StartUpBuffer().find("SM0") == std::string::npos) {
    // The start-up buffer did not turn monitoring off, so it was on before the error report.
    port->WriteChars(std::string("SM1") + wire::kCr, 4);
    clock->Pause(0.2);
    Purge();
    sensorMonitoring.value = true;
  }
  ReadCalibrationInfo();
  return text;
}

bool ControllerImpl::LeftDownloadMode() {
  // Both a boot loader and a controller still taking the bytes of a matrix download echo the
  // reset character. Two carriage returns tell them apart: the boot loader answers each with a
  // carriage return, while a download takes the first as a byte of its matrix, or as the wrong
  // acknowledgement, and at the latest the second ends it with a report (NAK). Both come to a
  // controller running its microcode as empty command lines.
  std::string answer;
  for (int i = 0; i < 2; ++i) {
    port->WriteString(std::string(1, wire::kCr));
    clock->Pause(0.3);
    for (std::int32_t n = port->InputCount(); n > 0 && answer.size() < limits::kReply;
         n = port->InputCount()) {
      answer += port->Read(n);
    }
  }
  return answer.find(wire::kNak) != std::string::npos;
}

std::string ControllerImpl::RepairMicrocode(bool afterMicrocodeUpdate) {
  microcodeCorrupt = true;
  // A controller that still runs only its boot loader after an update would be asked for
  // the same file again and again.
  if (afterMicrocodeUpdate) throw errors::MicrocodeCorrupt();
  ui->MessageBox("The microcode is corrupted.  You will have to download the microcode again.",
                 "Microcode Corrupt!", MessageButtons::Ok, MessageIcon::Critical);
  std::optional<std::string> file =
      ui->OpenFile("Motorola S-Records (*.mot)|*.mot", "Choose Microcode File", kFileMustExist);
  if (!file || file->empty()) {
    ui->MessageBox("You must download microcode", "Quitting", MessageButtons::Ok,
                   MessageIcon::Information);
    throw errors::MicrocodeCorrupt();
  }
  FlashMicrocode(*file);
  clock->Pause(0.6);
  ResetController(true);
  return "";
}

std::uint32_t ControllerImpl::ScanStartupError(const std::string& line) {
  std::size_t p = line.find(errorMarkerShort);
  if (p == std::string::npos) return 0;
  std::size_t after = p + errorMarkerShort.size();
  int code = 0;
  if (after < line.size() && line[after] == '1') {
    std::string_view digits = std::string_view(line).substr(after, 3);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
      throw automation::RuntimeError(automation::runtime::kTypeMismatch);
    }
  } else {
    // The binary form: the code is the byte after the report's first one.
    std::string c = port->Read(1);
    code = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
  }
  return errc::FromController(code);
}

void ControllerImpl::AcknowledgeNvramCorrupted() {
  ui->MessageBox(
      "The controller's memory was corrupted.  You will have to restore your calibration matrix "
      "and recreate any firmware settings (zip macro, etc.) that you had.",
      "NVRAM Corrupted", MessageButtons::Ok, MessageIcon::Exclamation);
  port->WriteChars("Y", 1);  // the controller waits for this answer before it goes on
  clock->Pause(0.3);
}

}  // namespace brellix
