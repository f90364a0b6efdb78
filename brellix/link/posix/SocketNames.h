// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// The system's lookup of a host's addresses (getaddrinfo), for the connection code all systems
// share (link/TcpConnect.h).
#include <netdb.h>
#include <sys/socket.h>

#include <string>

namespace brellix {

// What the lookup's error number says.
inline std::string AddressLookupError(int error) {
  return ::gai_strerror(error);
}

}  // namespace brellix
