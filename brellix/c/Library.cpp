// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The library as a whole: its version, the calling thread's last failure, the settings every
// controller of the process shares, and the simulated controller behind "sim:" ports.
#include "Handles.h"
#include "brellix/UnlockCode.h"
#include "brellix/UploadLogFolder.h"
#include "sim/SimBackend.h"

namespace {

// "sim:" ports open the simulated controller built into this library, so that C hosts can try
// everything without hardware. It is registered while the library loads, before any host code
// runs: a program that registers a "sim" backend of its own afterwards keeps its own.
[[maybe_unused]] const bool kSimRegistered = [] {
  brellix::sim::RegisterSimBackend();
  return true;
}();

}  // namespace

using brellix::c::OnThread;
using brellix::c::ThreadError;

extern "C" {

uint32_t brellix_version(void) {
  return BRELLIX_C_VERSION_MAJOR * 10000 + BRELLIX_C_VERSION_MINOR * 100 + BRELLIX_C_VERSION_PATCH;
}

const char* brellix_version_text(void) {
  return BRELLIX_C_VERSION_TEXT;
}

uint32_t brellix_thread_last_error(void) {
  return ThreadError().number;
}

brellix_status brellix_thread_last_error_text(int which, char* buffer, size_t size,
                                              size_t* needed) {
  return ThreadError().CopyText(which, buffer, size, needed);
}

brellix_status brellix_set_unlock_code(const char* code) {
  return OnThread([&] {
    brellix::SetUnlockCode(brellix::c::RequiredText(code, "brellix_set_unlock_code", "code"));
  });
}

brellix_status brellix_set_upload_log_folder(const char* folder) {
  return OnThread([&] { brellix::SetUploadLogFolder(folder != nullptr ? folder : ""); });
}

}  // extern "C"
