// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "brellix/ProgressView.h"
#include "brellix/UserInterface.h"
#include "calibration/CalTransfer.h"
#include "microcode/MicrocodeTransfer.h"

namespace brellix::calibration {

// Which long transfer a FormProgress runs.
inline constexpr std::int32_t OperationDownload = 0;
inline constexpr std::int32_t OperationVerify = 1;
inline constexpr std::int32_t OperationStoreCalInfo = 2;
inline constexpr std::int32_t OperationMicrocode = 3;

// The progress window of a long transfer: a caption, a label naming the current step and a
// bar, shown through the user interface's progress view. The member that starts a transfer
// creates one, fills its fields, shows it, and drops it; a form is never used twice.
class FormProgress {
 public:
  explicit FormProgress(UserInterface& ui);
  ~FormProgress();
  FormProgress(const FormProgress&) = delete;
  FormProgress& operator=(const FormProgress&) = delete;

  std::string fileName;        // operations 0, 1 and 3
  std::int16_t toolFrame = 0;  // operation 0 (-1: the file's own), operation 2
  std::int32_t operation = 0;
  bool lfEnabled = false;  // operation 2: the controller ends its lines with CR LF
  // Operation 1: the transfer's calFile was taken from the file already (and the file checked)
  // before anything was sent.
  bool fileTaken = false;
  // The transfer that operations 0, 1 and 2 run on, its port bound.
  CalTransfer* calTransfer = nullptr;
  // The update that operation 3 runs; the form hands it its label and bar.
  microcode::MicrocodeTransfer* microcodeTransfer = nullptr;

  void Caption(const std::string& caption);
  // Runs the operation and closes the window, whatever the outcome; a failure inside the
  // operation reaches the caller unchanged.
  void Show();

  // The label and the bar (lblPosition and prgDownload in one view).
  ProgressView& View() { return *view_; }

 private:
  void RunOperation();
  CalTransfer& Transfer();

  std::unique_ptr<ProgressView> view_;
  bool shown_ = false;
};

}  // namespace brellix::calibration
