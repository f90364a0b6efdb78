// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "calvex/CalvexWriterInterface.h"

namespace calvex {

// What a read of a calibration file found of the values a controller's calibration needs,
// beyond what the values themselves show: the reader takes what it finds and gives 0 for what a
// short file lacks, so that a file cut short reads without an error.
struct LoadFindings {
  bool matrixSection = false;
  // The matrix entries read as whole numbers, in order, before the first that was no number or
  // that the end of the file cut.
  int matrixEntries = 0;
  // The keyword of a section after the matrix whose last value the end of the file cut; empty
  // when none was.
  std::string cutSection;
};

// What `file`, read with `findings`, lacks of the values a download, a verification or a store
// of calibration information needs: the matrix (absent, or cut short), counts per unit above 0,
// the force and torque units, and the last value of a section that the end of the file cut.
// Empty when it lacks nothing, else a list such as "the calibration matrix from row FZ on, the
// counts per torque unit".
std::string MissingValues(const CalvexWriterInterface& file, const LoadFindings& findings);

}  // namespace calvex
