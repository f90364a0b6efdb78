// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

/// What the last calibration download or verification of a Controller came to. Neither raises
/// for a transfer or a check that failed (they show it in a message box), so a host that cannot
/// watch the boxes reads this instead.
struct BRELLIX_API CalibrationResult {
  /// A byte of the download came back wrong, an unexpected character arrived, or the controller
  /// fell silent; the download stopped there.
  bool transferFailed = false;
  /// After a download: what the controller sent from the failure on, with a note of what went
  /// wrong between brackets; empty after a download that went through. After a verification on
  /// its own: the last dump it read. The unlock code shows as "**********".
  std::string transferLog;
  /// Every value the verification compared matched the calibration file.
  bool verified = false;
  /// The message of the first check that failed ("Values don't match. Expected: 8192 Found:
  /// 8193", "Calibration Matrix(2,5) does not match..."); empty when verified.
  std::string firstMismatch;

  /// The transfer went through and the controller holds what the file says.
  bool Succeeded() const { return !transferFailed && verified; }
};

}  // namespace brellix
