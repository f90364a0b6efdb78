// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <string>

#include "brellix/Clock.h"
#include "brellix/FlashResult.h"
#include "brellix/ProgressView.h"
#include "brellix/SerialPort.h"
#include "brellix/UserInterface.h"
#include "link/Interruption.h"
#include "microcode/FlashBlocks.h"
#include "microcode/UploadLog.h"

namespace brellix::microcode {

// The state of one running microcode update: the port of the Controller that started it, the
// label and bar of its progress view (handed over by whoever shows the progress), the upload
// log while it is open, and whether the controller runs only its boot loader.
struct MicrocodeTransfer {
  MicrocodeTransfer(SerialPort& port, UserInterface& userInterface, Clock& protocolClock,
                    bool corrupt, FlashResult& outcome)
      : microcodePort(port),
        ui(userInterface),
        clock(protocolClock),
        microcodeCorrupt(corrupt),
        result(outcome) {}

  SerialPort& microcodePort;
  ProgressView* microcodeBar = nullptr;
  ProgressView* microcodeLabel = nullptr;
  std::unique_ptr<UploadLog> uploadLog;
  UserInterface& ui;
  Clock& clock;
  bool microcodeCorrupt = false;
  FlashResult& result;
  // The host's request to stop (Controller::Interrupt), when the update may be stopped.
  Interruption* interruption = nullptr;
  // How far the update came: the blocks it plans, and whether the controller has answered its
  // update question (and so erased its microcode).
  std::size_t blocksPlanned = 0;
  bool inUpdateMode = false;
};

// Asks the user, reads and lays out the file, unlocks the controller, puts it into its update
// mode and writes every block with its read-back. False when the user declined: then nothing was
// read or sent. Every failure ends the update at once with the log closed.
bool UpdateMicrocode(MicrocodeTransfer& context, const std::string& fileName);

// Writes one block of the plan and reads it back; returns what the controller sent during the
// write.
std::string WriteBlock(MicrocodeTransfer& context, const PlannedBlock& planned);

}  // namespace brellix::microcode
