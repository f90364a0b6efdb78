// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/Backends.h"

#include "link/DeviceBackend.h"
#include "link/TcpBackend.h"

namespace brellix::link {

BackendOpenResult OpenDevice(const std::string& name, const std::string& options) {
  return DeviceBackend::Open(name, options);
}

BackendOpenResult OpenTcp(const std::string& name, const std::string& options) {
  return TcpBackend::Open(name, options);
}

}  // namespace brellix::link
