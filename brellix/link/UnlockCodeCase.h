// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

namespace brellix {

// The unlock code now in force as the protected commands send it: in upper case before the
// download and the calibration information reads, in lower case before the dumps.
std::string UpperUnlockCode();
std::string LowerUnlockCode();

}  // namespace brellix
