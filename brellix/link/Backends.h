// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/PortBackend.h"

// The two backends every system has, opened by Port: a serial device, and a serial line behind
// a TCP device server. Each system's files define them (posix/, windows/).
namespace brellix::link {

// A device path or COM port name; result 2 when another program holds the device.
BackendOpenResult OpenDevice(const std::string& name, const std::string& options);
// "tcp://host:port".
BackendOpenResult OpenTcp(const std::string& name, const std::string& options);

}  // namespace brellix::link
