// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/CalTransfer.h"

#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/UnlockCode.h"
#include "brellix/WireBytes.h"
#include "link/Errors.h"
#include "link/ReplyText.h"

namespace brellix::calibration {
namespace {

// A reply that never ends in ACK or NAK (a controller that floods the line) ends the wait here.
constexpr std::size_t kMaxReplyLength = 64 * 1024;
// A line that keeps changing for this many intervals is read as it stands.
constexpr int kMaxQuietIntervals = 20;
// How long the ACK of "RS" may take beyond the port's time-out: writing the permanent memory
// takes the controller a while (the other paths that store give it 0.6 s in all).
constexpr double kStoreAckWait = 0.6;

std::string ByteText(std::uint8_t value) {
  return "0x" + std::string(value < 16 ? "0" : "") + link::Hex(value);
}

}  // namespace

std::string StepText(const std::string& label) {
  return "at its step \"" + label + "\"";
}

bool IsUnlockCode(std::string_view text) {
  const std::string code = UnlockCode();
  return text.size() == code.size() && link::FindNoCase(text, code) == 0;
}

CalTransfer::CalTransfer(Clock& clock, UserInterface& ui, Generation generation_,
                         Interruption* interruption)
    : generation(generation_), clock_(clock), ui_(ui), interruption_(interruption) {}

void CalTransfer::StopIfInterrupted(const std::string& where) {
  if (interruption_ != nullptr && interruption_->Take()) throw errors::Interrupted(where);
}

void CalTransfer::BindCalPort(SerialPort& port) {
  calPort = &port;
}

void CalTransfer::Log(std::string_view bytes) {
  const std::string code = UnlockCode();
  for (char c : bytes) {
    transferLog += c;
    // Characters arrive one at a time: the code shows first as the end of the log.
    if (transferLog.size() >= code.size() &&
        link::FindNoCase(std::string_view(transferLog).substr(transferLog.size() - code.size()),
                         code) == 0) {
      transferLog.replace(transferLog.size() - code.size(), code.size(), kMaskedUnlockCode);
    }
  }
}

void CalTransfer::Note(const std::string& what) {
  Log("[" + what + "]");
}

void CalTransfer::Show(const std::string& text) {
  messages.push_back(text);
  ui_.MessageBox(text, messageTitle, MessageButtons::Ok, MessageIcon::None);
}

// A refused write shows the box and returns false; transferError stays as it was.
bool CalTransfer::WriteChecked(const std::string& text, std::int32_t count) {
  if (calPort->WriteChars(text, count) == 0) {
    Show("Write Failed");
    return false;
  }
  return true;
}

std::int32_t CalTransfer::SendLine(const std::string& text) {
  sending = IsUnlockCode(text) ? std::string("the unlock code") : "\"" + text + "\"";
  WriteChecked(text + wire::kCr, static_cast<std::int32_t>(text.size() + 1));
  // Saving the run-time memory writes the permanent memory, which takes the controller longer
  // than the port's time-out.
  const bool storing = text == "RS";
  bool waitedForStore = false;
  for (std::size_t n = 0;; ++n) {
    std::int32_t b = calPort->ReadByte();
    if (b < 0 && storing && !waitedForStore) {
      waitedForStore = true;
      if (calPort->WaitForInput(1, kStoreAckWait, clock_) > 0) b = calPort->ReadByte();
    }
    if (b < 0 && storing) {
      Note("no ACK or NAK after " + sending + " within the time the store takes");
      return wire::kNak;
    }
    if (b < 0) {
      Note("the controller fell silent: no ACK or NAK after " + sending);
      transferError = true;
      return -1;
    }
    const char c = static_cast<char>(b & 0xFF);
    Log(std::string_view(&c, 1));
    if (c == wire::kNak && refusalFails) {
      Note("the controller refused " + sending);
      transferError = true;
    }
    if (c == wire::kAck || c == wire::kNak) return c;
    if (n >= kMaxReplyLength) {
      Note("no ACK or NAK in " + std::to_string(kMaxReplyLength) + " characters after " + sending);
      transferError = true;
      return -1;
    }
  }
}

// The first read may wait for a character. After that InputCount is asked before each read, so an
// empty buffer ends the drain without waiting for a time-out.
void CalTransfer::DrainReply() {
  std::int32_t b = calPort->ReadByte();
  for (std::size_t n = 0; b >= 0 && n < kMaxReplyLength; ++n) {
    const char c = static_cast<char>(b & 0xFF);
    if (c == wire::kAck || c == wire::kNak || calPort->InputCount() <= 0) return;
    b = calPort->ReadByte();
    if (b >= 0) {
      const char next = static_cast<char>(b & 0xFF);
      Log(std::string_view(&next, 1));
    }
  }
}

void CalTransfer::SendCalCommand(const std::string& text) {
  // A controller that fell silent has no rest of a reply to drain.
  const std::int32_t end = SendLine(text);
  if (end < 0) return;
  if (end == wire::kNak && refusalFails) {
    // The report of a refusal that fails the transfer says why: all of it goes into the log.
    for (std::size_t n = 0; n < kMaxReplyLength; ++n) {
      const std::int32_t b = calPort->ReadByte();
      if (b < 0) return;
      const char c = static_cast<char>(b & 0xFF);
      Log(std::string_view(&c, 1));
      if (c == wire::kPrompt) return;
    }
    return;
  }
  DrainReply();
}

// Only the read is guarded: an error thrown by WriteByte goes straight to the caller. A port error
// while reading becomes a failed transfer, except for a device that has gone, which is thrown on
// after being noted.
void CalTransfer::SendByteEchoed(std::uint8_t value) {
  calPort->WriteByte(value);
  std::int32_t echo = -1;
  try {
    echo = calPort->ReadByte();
  } catch (const automation::Error& e) {
    // A port that fails under the transfer is a failed transfer, not a byte sent.
    Show("Error sending byte");
    Note("the port failed while byte " + ByteText(value) + " of " + sending +
         " was being echoed: " + e.Description());
    transferError = true;
    // A device that has gone takes no further step: the transfer ends here, with its error.
    if (e.Number() == errc::kDeviceGone) throw;
    return;
  }
  // Tested before the NAK case, because a data byte may itself have the value of NAK and its echo
  // is then correct.
  if (echo == value) {
    const char c = static_cast<char>(echo);
    Log(std::string_view(&c, 1));
    return;
  }
  Show("Error sending byte");
  if (echo < 0) {
    Note("the controller fell silent: no echo of byte " + ByteText(value) + " of " + sending);
  } else if (echo == static_cast<unsigned char>(wire::kNak)) {
    Note("byte " + ByteText(value) + " of " + sending + " was refused with NAK");
    // Whatever followed the NAK is logged too, as it may hold the controller's report.
    Log(calPort->Read(calPort->InputCount()));
  } else {
    Note("byte " + ByteText(value) + " of " + sending + " came back as " +
         ByteText(static_cast<std::uint8_t>(echo)));
  }
  transferError = true;
}

void CalTransfer::AckByte() {
  calPort->WriteByte(wire::kAck);
  // The acknowledgement is not echoed, so a character already waiting here means that the two
  // sides are out of step.
  if (calPort->InputCount() > 0) {
    transferError = true;
    Show("Got unexpected echo");
    Log(calPort->Read(calPort->InputCount()));
  }
}

void CalTransfer::SendWord16(std::int16_t value) {
  // The unsigned copy keeps the bit pattern of negative values: -2 is 0xFFFE and goes out as 0xFF,
  // then 0xFE.
  const auto bits = static_cast<std::uint16_t>(value);
  SendByteEchoed(static_cast<std::uint8_t>(bits >> 8));
  if (transferError) return;
  AckByte();
  Pause(0.3);
  // Catches a failure in AckByte before the second byte is sent.
  if (transferError) return;
  SendByteEchoed(static_cast<std::uint8_t>(bits & 0xFF));
  if (transferError) return;
  AckByte();
}

// The shifts make the order independent of the host: 0x12345678 goes out as 12, 34, 56, 78.
void CalTransfer::SendWord32(std::uint32_t pattern) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    SendByteEchoed(static_cast<std::uint8_t>(pattern >> shift));
    if (transferError) return;
    AckByte();
  }
}

bool CalTransfer::ReadWhileWaiting(char c) {
  // Starts with a value that differs from c, so that the loop is entered even when c is the null
  // character.
  char b = c == '\0' ? '\x01' : '\0';
  for (std::size_t n = 0; n < kMaxReplyLength && b != c && calPort->InputCount() > 0; ++n) {
    const std::int32_t read = calPort->ReadByte();
    if (read < 0) break;
    b = static_cast<char>(read & 0xFF);
    Log(std::string_view(&b, 1));
  }
  return b == c;
}

// A line on which nothing arrives is quiet after one interval. One that keeps changing is left
// after 21: the first pause and up to 20 more.
void CalTransfer::WaitForQuiet(double interval) {
  std::int32_t previous = calPort->InputCount();
  Pause(interval);
  std::int32_t current = calPort->InputCount();
  for (int k = 0; k < kMaxQuietIntervals && current != previous; ++k) {
    previous = current;
    Pause(interval);
    current = calPort->InputCount();
  }
}

void CalTransfer::StepCommand(const std::string& text, const std::string& command) {
  Pause(0.3);
  statusLabel->SetLabel(text);
  YieldOrStop(StepText(text));
  SendCalCommand(command);
}

void CalTransfer::StepProgress(ProgressView& bar) {
  bar.SetValue(bar.Value() + 1.0f);
}

}  // namespace brellix::calibration
