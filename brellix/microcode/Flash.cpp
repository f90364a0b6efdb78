// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Replacing the controller's microcode from an S-record file.
#include "calibration/FormProgress.h"
#include "link/ControllerImpl.h"
#include "microcode/MicrocodeTransfer.h"

namespace brellix {

bool ControllerImpl::FlashMicrocode(const std::string& fileName) {
  // Nothing of an update can work without the port; say so before the user is asked.
  EnsurePortOpen();
  flashResult = FlashResult{};
  microcode::MicrocodeTransfer context(*port, *ui, *clock, microcodeCorrupt, flashResult);
  context.interruption = &interruption;

  // The update runs inside the progress form, which closes whatever the outcome.
  calibration::FormProgress form(*ui);
  form.fileName = fileName;
  form.operation = calibration::OperationMicrocode;
  form.microcodeTransfer = &context;
  form.Show();
  return true;
}

}  // namespace brellix
