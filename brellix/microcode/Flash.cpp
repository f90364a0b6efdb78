// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Replacing the controller's microcode from an S-record file.
#include "link/ControllerImpl.h"
#include "microcode/MicrocodeTransfer.h"
#include "ui/FormProgress.h"

namespace brellix {

bool ControllerImpl::FlashMicrocode(const std::string& fileName) {
  // Nothing of an update can work without the port; say so before the user is asked.
  EnsurePortOpen();
  flashResult = FlashResult{};
  microcode::MicrocodeTransfer context(*port, *ui, *clock, microcodeCorrupt, flashResult);
  context.interruption = &interruption;

  // The update runs inside the progress form, which closes whatever the outcome.
  ui::FormProgress form(*ui);
  form.Show("Uploading Microcode", [&](ProgressView& progress) {
    context.microcodeBar = &progress;
    context.microcodeLabel = &progress;
    microcode::UpdateMicrocode(context, fileName);
  });
  return true;
}

}  // namespace brellix
