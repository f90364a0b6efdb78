// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

// The code that unlocks the controller's protected commands. It is one setting for the whole
// library, shared by every Controller of the process; "KVM3158926" until it is changed.
// Traces and logs written by the library show it as "**********".

/// Replaces the code that unlocks the controller's protected commands (calibration download and
/// store, microcode update), for every Controller of the process; "KVM3158926" until it is
/// changed. A code that is not ten characters long is refused with automation::Error 5
/// (invalid argument) and the setting stays as it was. Set it before other threads use the
/// library.
BRELLIX_API void SetUnlockCode(std::string code);

/// The unlock code now in force.
BRELLIX_API std::string UnlockCode();

/// What the unlock code is shown as wherever the library writes it down (traces, the upload
/// log, transfer logs, messages).
inline constexpr const char* kMaskedUnlockCode = "**********";

}  // namespace brellix
