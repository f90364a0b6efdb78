// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/DeviceHolders.h"

namespace brellix {

// Windows opens a COM port for one program at a time: while this process holds the port, no
// other program can read from it, so there is nobody to name.
std::vector<DeviceHolder> OtherDeviceHolders(const std::string&) {
  return {};
}

}  // namespace brellix
