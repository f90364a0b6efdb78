// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Verifying the controller's calibration against a calibration file.
#include "brellix/ErrorNumbers.h"
#include "calibration/FormProgress.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"

namespace brellix {

bool ControllerImpl::VerifyCalibration(const std::string& fileName) {
  EnsurePortOpen();
  calibrationResult = CalibrationResult{};
  if (interruption.Take()) {
    throw errors::Interrupted("the verification stopped before it read anything");
  }
  // The file is read and checked before anything is sent: a file that is missing, or lacks a
  // value, leaves the controller's settings as they were.
  calibration::CalFileSnapshot file = calibration::LoadCalFileSnapshot(fileName);
  calibration::ComputeIntegerMatrix(file);
  const std::int16_t mode = static_cast<std::int16_t>(dataMode);
  // Put back as it was found: a line feed setting never read is read first, or restoring the
  // cache's default would switch the controller's line feeds off.
  const bool lineFeeds = lfEnabledValue.known ? lfEnabledValue.value : lfEnabled();
  DataMode(0);
  lfEnabled(true);

  calibration::FormProgress form(*ui);
  form.Caption("Calibration Verification Progress");
  form.fileName = fileName;
  form.operation = calibration::OperationVerify;
  std::unique_ptr<calibration::CalTransfer> owned = StartTransfer("Calibration Verification");
  calibration::CalTransfer& transfer = *owned;
  transfer.calFile = std::move(file);
  form.fileTaken = true;
  form.calTransfer = &transfer;
  auto keepOutcome = [&] {
    calibrationResult.transferFailed = transfer.transferError;
    calibrationResult.transferLog = transfer.transferLog;
    calibrationResult.verified = transfer.verifyResult;
    calibrationResult.firstMismatch = transfer.messages.empty() ? "" : transfer.messages.front();
  };
  try {
    form.Show();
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
