// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ErrorRecord.h"

#include <cstring>

namespace brellix::c {

// Stores the texts of a failure and hands them to C callers. Keep sets the number before it tries
// the strings, and clears all three if copying one throws, so it does not leave a new number
// beside old text. CopyText picks one text and leaves the fitting to CopyOut.
void ErrorRecord::Keep(std::uint32_t errorNumber, const std::string& errorDescription,
                       const std::string& errorDetail, const std::string& errorMessage) noexcept {
  number = errorNumber;
  try {
    description = errorDescription;
    detail = errorDetail;
    message = errorMessage;
  } catch (...) {
    description.clear();
    detail.clear();
    message.clear();
  }
}

brellix_status ErrorRecord::CopyText(int which, char* buffer, std::size_t size,
                                     std::size_t* needed) const noexcept {
  const std::string* text = nullptr;
  switch (which) {
    case BRELLIX_ERROR_DESCRIPTION:
      text = &description;
      break;
    case BRELLIX_ERROR_DETAIL:
      text = &detail;
      break;
    case BRELLIX_ERROR_MESSAGE:
      text = &message;
      break;
    default:
      // Returns before CopyOut, so neither the buffer nor *needed is written.
      return BRELLIX_E_INVALID_ARGUMENT;
  }
  return CopyOut(*text, buffer, size, needed) ? BRELLIX_OK : BRELLIX_E_BUFFER_TOO_SMALL;
}

ErrorRecord& ThreadError() noexcept {
  thread_local ErrorRecord record;
  return record;
}

bool CopyOut(const std::string& text, char* buffer, std::size_t size,
             std::size_t* needed) noexcept {
  if (needed != nullptr) *needed = text.size() + 1;
  if (buffer == nullptr) return true;
  if (size == 0) return false;
  // One byte is held back for the NUL: "Overflow" (8 characters) into 5 bytes gives "Over" and
  // false, with 9 in *needed.
  const std::size_t copied = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return copied == text.size();
}

}  // namespace brellix::c
