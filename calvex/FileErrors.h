// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "automation/FileErrors.h"

namespace calvex {

// The platform's run-time errors for failed file operations (shared with libbrellix).
using automation::OpenFailure;
using automation::ReadFailure;
using automation::WriteFailure;

}  // namespace calvex
