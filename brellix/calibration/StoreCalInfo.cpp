// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Storing a tool frame's calibration information record in the controller.
#include "calibration/CalInfoFromFile.h"
#include "calibration/TransferProcedures.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReplyText.h"
#include "ui/FormProgress.h"

namespace brellix {

void ControllerImpl::RequireGenerationToStore() const {
  if (generation.known) return;
  throw errors::CalInfoNotStored(
      "without a restart this object does not know the controller's firmware generation, which "
      "decides how and where the information is kept; restart the controller first (Reset, or "
      "OpenPort with ResetOnOpen)");
}

void ControllerImpl::SelectFrameAgain(std::int16_t frame) {
  try {
    SendCommand("TF" + link::Decimal(frame));
  } catch (...) {
    // Which frame the controller is on is not known now: the caches that depend on it are
    // forgotten, and read again from the controller when next asked.
    activeFrame.Forget();
    frameName.Forget();
    calInfoKnown = false;
    toolFrameDataKnown = false;
    calMatrixKnown = false;
    throw;
  }
}

void ControllerImpl::StoreCalInfoRecord(std::int16_t frame, const CalInfoRecord& record) {
  RequireGenerationToStore();
  // Built first, so that a record the line cannot carry is refused before anything is sent.
  const std::string line = generation.Newer() ? CalInfoLine(record) : std::string();
  const std::string what =
      "the store of the calibration information of tool frame " + link::Decimal(frame);
  if (interruption.Take()) {
    throw errors::Interrupted(what +
                              " stopped before it sent anything: the controller holds "
                              "the information it held");
  }
  // The cached information of the active frame is what was there before: the next question
  // reads what the controller holds now, also after a store that failed halfway.
  if (!activeFrame.known || activeFrame.value == frame) calInfoKnown = false;
  const bool monitoring = ReadMonitoringState();
  ForceMonitoringOff();
  const std::int16_t mode = DataMode();
  DataMode(0);
  if (generation.Newer()) {
    // The line names no frame: the controller stores it for the active one. A record for another
    // frame (a frame just created) is stored with that frame selected, and the active frame is
    // selected again before the run-time memory, which keeps the selection, is saved.
    const std::int16_t active = ActiveFrame();
    if (frame != active) {
      SendCommand("TF" + link::Decimal(frame));
      try {
        SendCommand(line);
      } catch (...) {
        // The record was refused (or lost): the active frame is selected again all the same,
        // so that the controller reports in the frame the object believes active. The store's
        // own failure is the one to tell.
        try {
          SelectFrameAgain(active);
        } catch (const automation::Error&) {
        }
        throw;
      }
      SelectFrameAgain(active);
    } else {
      SendCommand(line);
    }
    SendCommand("RS", 0.6);  // the run-time memory, with the record, is saved
  } else {
    // Older controllers hold the record as bytes of memory, written through the memory editor.
    ui::FormProgress form(*ui);
    const bool lineFeeds = lfEnabled();
    std::unique_ptr<calibration::CalTransfer> transfer =
        StartTransfer("Storing Calibration Information");
    transfer->calInfoToStore = record;
    try {
      form.Show("Storing Calibration Information", [&](ProgressView& progress) {
        calibration::WriteCalInfoBytes(*transfer, frame, lineFeeds, progress);
      });
    } catch (const automation::Error& e) {
      if (e.Number() != errc::kInterrupted) throw;
      // The editor has been left: the controller is back at its command lines, and gets the
      // settings it had before the store.
      DataMode(mode);
      SensorMonitoring(monitoring);
      throw errors::Interrupted(what + " stopped " + e.Detail() +
                                " and left the memory editor: the information is incomplete, "
                                "and every restart reports it missing until it is stored again");
    }
  }
  DataMode(mode);
  SensorMonitoring(monitoring);
}

}  // namespace brellix
