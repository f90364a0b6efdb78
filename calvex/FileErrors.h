#pragma once

#include <string>

#include "automation/Error.h"

namespace calvex {

// The platform's run-time errors for failed file operations, from the system's error code.
automation::Error OpenFailure(int errorCode, const std::string& path);
automation::Error ReadFailure(int errorCode);
automation::Error WriteFailure(int errorCode);

}  // namespace calvex
