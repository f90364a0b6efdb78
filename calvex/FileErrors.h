#pragma once

#include "automation/FileErrors.h"

namespace calvex {

// The platform's run-time errors for failed file operations (shared with libbrellix).
using automation::OpenFailure;
using automation::ReadFailure;
using automation::WriteFailure;

}  // namespace calvex
