// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brellix/Clock.h"
#include "brellix/ProgressView.h"
#include "brellix/SerialPort.h"
#include "brellix/UserInterface.h"
#include "calibration/CalFileSnapshot.h"
#include "config/CalInfoRecord.h"
#include "link/Generation.h"
#include "link/Interruption.h"
#include "link/UnlockCodeCase.h"

namespace brellix::calibration {

// The firmware generation of the controller a transfer talks to, as its Controller learnt it.
using link::Generation;

// One running calibration transfer (a download, a verification, a store of calibration
// information on older firmware): the port it talks to, what it has logged, whether it failed,
// and the file snapshot it works from. The member that starts the transfer creates it and hands
// it to the procedures, so transfers of two controllers never share anything.
//
// The procedures here talk to the port directly: a download mixes command lines with binary
// bytes that the controller echoes one by one and the host acknowledges. None of them raises
// for what the controller does: a byte that comes back wrong, an unexpected character, or a
// controller that falls silent for a port time-out shows a message box, sets transferError and
// is noted in transferLog.
class CalTransfer {
 public:
  // `interruption`, when given, is the host's request to stop (Controller::Interrupt).
  CalTransfer(Clock& clock, UserInterface& ui, Generation generation,
              Interruption* interruption = nullptr);

  // The port every procedure of this transfer uses.
  void BindCalPort(SerialPort& port);

  Generation generation;
  SerialPort* calPort = nullptr;
  // What the controller echoed or answered; cleared at the start and the end of a download,
  // replaced by each dump during a verification. The unlock code never stands in it.
  std::string transferLog;
  bool transferError = false;
  ProgressView* statusLabel = nullptr;
  CalFileSnapshot calFile;
  CalInfoRecord calInfoToStore;
  bool verifyResult = false;
  // The title of the boxes the transfer shows, and every box text it showed, in order.
  std::string messageTitle;
  std::vector<std::string> messages;
  // What is being sent, for the note a silent controller leaves in the log.
  std::string sending;
  // A download has put the controller into its download mode ("DT", "DF"), where it takes
  // bytes, not lines, and has not yet sent the last byte that ends it.
  bool inDownloadMode = false;
  // The download has begun to send the matrix: from here on the controller's calibration is no
  // longer the one it held.
  bool matrixBegun = false;
  // Lines whose refusal (NAK) fails the transfer: the settings of a download, which the
  // controller refuses when it cannot take a value.
  bool refusalFails = false;

  // The port's answer to a write of the first `count` characters; "Write Failed" when refused.
  bool WriteChecked(const std::string& text, std::int32_t count);
  // A command line, and everything up to its ACK or NAK into the log; returns that ACK or NAK,
  // or -1 when the controller fell silent. A line that stores the run-time memory ("RS") is
  // given what writing the permanent memory takes; a silence after it ends as a NAK would,
  // without failing the transfer.
  std::int32_t SendLine(const std::string& text);
  // The rest of a reply that has already arrived; the first character is not logged.
  void DrainReply();
  void SendCalCommand(const std::string& text);
  void SendByteEchoed(std::uint8_t value);
  void AckByte();
  // High byte first; each byte echoed and acknowledged, 0.3 s between the two.
  void SendWord16(std::int16_t value);
  // Most significant byte first; each echoed and acknowledged.
  void SendWord32(std::uint32_t pattern);
  // Reads what is waiting until `c` comes; never waits for more.
  bool ReadWhileWaiting(char c);
  // Returns once the input count stays the same for `interval` seconds.
  void WaitForQuiet(double interval);
  void StepCommand(const std::string& text, const std::string& command);
  static void StepProgress(ProgressView& bar);

  void Pause(double seconds) { clock_.Pause(seconds); }
  void Yield() { ui_.Yield(); }
  // Takes the host's request to stop, if one was made, and ends the transfer with error 2492
  // whose detail is `where` ("after matrix entry (2,5)"). Called only where the controller is
  // consistent; the member that started the transfer says what the controller then holds.
  void StopIfInterrupted(const std::string& where);
  // Yields, then stops there if the host asked.
  void YieldOrStop(const std::string& where) {
    Yield();
    StopIfInterrupted(where);
  }
  void Show(const std::string& text);
  // Appends to the log, showing the unlock code masked.
  void Log(std::string_view bytes);

 private:
  // A note in the log, between brackets, of what the controller did not do.
  void Note(const std::string& what);

  Clock& clock_;
  UserInterface& ui_;
  Interruption* interruption_;
};

// Where a transfer stopped, for its error: at its step `label` ("at its step \"Setting Scale\"").
std::string StepText(const std::string& label);

// Whether `text` is the unlock code, in any letter case.
bool IsUnlockCode(std::string_view text);
// The unlock code as the download sends it (upper case) and as the dumps are unlocked (lower).
using brellix::LowerUnlockCode;
using brellix::UpperUnlockCode;

}  // namespace brellix::calibration
