// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "brellix/brellix.h"

namespace brellix::c {

// The last failure of a handle, or of a thread: what the error functions copy out.
struct ErrorRecord {
  std::uint32_t number = 0;
  std::string description;
  std::string detail;
  std::string message;  // what a host shows: the description and the detail together

  // Keeps a failure; never throws (a record that cannot take the texts keeps the number).
  void Keep(std::uint32_t errorNumber, const std::string& errorDescription,
            const std::string& errorDetail, const std::string& errorMessage) noexcept;
  // One of its texts (BRELLIX_ERROR_...) into a caller's buffer; records nothing.
  brellix_status CopyText(int which, char* buffer, std::size_t size,
                          std::size_t* needed) const noexcept;
};

// The calling thread's last failure.
ErrorRecord& ThreadError() noexcept;

// Copies `text` into a caller's buffer as every text function of the interface does: the size
// it needs into *needed (when given), as much as fits, NUL-terminated, into the buffer (when
// given). True when the whole text fitted or no copy was asked for.
bool CopyOut(const std::string& text, char* buffer, std::size_t size, std::size_t* needed) noexcept;

}  // namespace brellix::c
