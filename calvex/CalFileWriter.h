// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "CalvexWriterImpl.h"

namespace calvex {

// The whole calibration file of the model, every line ended by a carriage return and a line
// feed. A date or number that cannot be written fails with run-time error 6.
std::string FormatCalFile(const CalvexWriterInterface& writer);

}  // namespace calvex
