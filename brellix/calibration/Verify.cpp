// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Verifying the controller's calibration against a calibration file.
#include "brellix/ErrorNumbers.h"
#include "calibration/CalFileSnapshot.h"
#include "calibration/TransferProcedures.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "ui/FormProgress.h"

namespace brellix {

void ControllerImpl::BeginVerification() {
  EnsurePortOpen();
  calibrationResult = CalibrationResult{};
  if (interruption.Take()) {
    throw errors::Interrupted("the verification stopped before it read anything");
  }
}

bool ControllerImpl::VerifyCalibration(const std::string& fileName) {
  BeginVerification();
  // The file is read and checked before anything is sent: a file that is missing, or lacks a
  // value, leaves the controller's settings as they were.
  calibration::CalFileSnapshot file = calibration::SnapshotOf(*calFileReader(fileName));
  calibration::ComputeIntegerMatrix(file);
  return VerifyAgainst(std::move(file));
}

bool ControllerImpl::VerifyAgainst(calibration::CalFileSnapshot file) {
  const std::int16_t mode = ValueOf(dataMode);
  // Put back as it was found: a line feed setting never read is read first, or restoring the
  // cache's default would switch the controller's line feeds off.
  const bool lineFeeds = lfEnabledValue.known ? lfEnabledValue.value : lfEnabled();
  DataMode(0);
  lfEnabled(true);

  ui::FormProgress form(*ui);
  form.Caption("Calibration Verification Progress");
  std::unique_ptr<calibration::CalTransfer> owned = StartTransfer("Calibration Verification");
  calibration::CalTransfer& transfer = *owned;
  transfer.calFile = std::move(file);
  auto keepOutcome = [&] {
    calibrationResult.transferFailed = transfer.transferError;
    calibrationResult.transferLog = transfer.transferLog;
    calibrationResult.verified = transfer.verifyResult;
    calibrationResult.firstMismatch = transfer.messages.empty() ? "" : transfer.messages.front();
  };
  try {
    form.Show("Verification Progress", [&](ProgressView& progress) {
      transfer.verifyResult = calibration::VerifyDownload(transfer, progress);
    });
  } catch (const automation::Error& e) {
    keepOutcome();
    if (e.Number() != errc::kInterrupted) throw;
    // A verification only reads: the settings it changed to read go back as they were.
    DataMode(mode);
    lfEnabled(lineFeeds);
    throw errors::Interrupted("the verification stopped " + e.Detail() +
                              "; it only reads, so the controller holds what it held");
  } catch (...) {
    keepOutcome();
    throw;
  }
  keepOutcome();
  DataMode(mode);
  lfEnabled(lineFeeds);
  return transfer.verifyResult;
}

}  // namespace brellix
