// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/FormProgress.h"

#include <stdexcept>

#include "calibration/TransferProcedures.h"

namespace brellix::calibration {

FormProgress::FormProgress(UserInterface& ui) : view_(ui.CreateProgressView()) {
  view_->SetCaption("Calibration Download Progress");
}

FormProgress::~FormProgress() = default;

// Lasts only until Show() for operations 0 to 3, since RunOperation sets a caption of its own for
// each; any other number keeps this one.
void FormProgress::Caption(const std::string& caption) {
  view_->SetCaption(caption);
}

CalTransfer& FormProgress::Transfer() {
  if (calTransfer == nullptr || calTransfer->calPort == nullptr) {
    throw std::logic_error("FormProgress: no transfer with a bound port to run on");
  }
  return *calTransfer;
}

void FormProgress::Show() {
  if (shown_) throw std::logic_error("FormProgress: a form runs one operation only");
  // Set before the operation runs, so a failed run uses up the form too; a second Show() throws
  // above, outside the try, and does not close the view again.
  shown_ = true;
  try {
    RunOperation();
  } catch (...) {
    view_->Close();
    throw;
  }
  view_->Close();
}

void FormProgress::RunOperation() {
  switch (operation) {
    case OperationDownload: {
      view_->SetCaption("Download Progress");
      CalTransfer& t = Transfer();
      // Loading replaces the whole snapshot, so the integer matrix is computed after it, and both
      // come before DownloadCalibration sends its first command.
      t.calFile = LoadCalFileSnapshot(fileName);
      ComputeIntegerMatrix(t.calFile);
      DownloadCalibration(t, *view_, toolFrame);
      break;
    }
    case OperationVerify: {
      view_->SetCaption("Verification Progress");
      CalTransfer& t = Transfer();
      // With fileTaken set, ComputeIntegerMatrix is skipped as well: calFile is compared just as
      // the caller left it.
      if (!fileTaken) {
        t.calFile = LoadCalFileSnapshot(fileName);
        ComputeIntegerMatrix(t.calFile);
      }
      t.verifyResult = VerifyDownload(t, *view_);
      break;
    }
    case OperationStoreCalInfo:
      view_->SetCaption("Storing Calibration Information");
      WriteCalInfoBytes(Transfer(), toolFrame, lfEnabled, *view_);
      break;
    case OperationMicrocode: {
      if (microcodeTransfer == nullptr) {
        throw std::logic_error("FormProgress: no microcode update to run");
      }
      view_->SetCaption("Uploading Microcode");
      // Bar and label are the same view, still owned by this form, so these pointers dangle once
      // the form is destroyed.
      microcodeTransfer->microcodeBar = view_.get();
      microcodeTransfer->microcodeLabel = view_.get();
      microcode::UpdateMicrocode(*microcodeTransfer, fileName);
      break;
    }
    default:
      // Any other operation runs nothing.
      break;
  }
}

}  // namespace brellix::calibration
