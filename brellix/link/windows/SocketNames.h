// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// The system's lookup of a host's addresses (getaddrinfo, through Winsock), for the connection
// code all systems share (link/TcpConnect.h).
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <string>

#include "automation/WindowsText.h"

namespace brellix {

// What the lookup's error number says.
inline std::string AddressLookupError(int error) {
  return automation::SystemErrorText(static_cast<DWORD>(error));
}

}  // namespace brellix
