// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Handles.h"

namespace brellix::c {

// Builds the errors of the C interface and turns exceptions into statuses. A body throws, Guarded
// catches, and FailWithCurrentException sorts the exception by type and passes its number and
// texts to Fail, which writes them to the handle's record and the thread's and returns the number
// as the status.
automation::Error InvalidArgument(const char* function, const std::string& why) {
  return automation::Error(BRELLIX_E_INVALID_ARGUMENT, kInvalidArgument,
                           std::string(function) + ": " + why);
}

automation::Error BufferTooSmall(std::size_t needed, std::size_t size) {
  return automation::Error(
      BRELLIX_E_BUFFER_TOO_SMALL, "The buffer is too small for the text",
      "it needs " + std::to_string(needed) + " bytes and has " + std::to_string(size));
}

brellix_status Fail(ErrorRecord* handle, std::uint32_t number, const std::string& description,
                    const std::string& detail, const std::string& message) noexcept {
  if (handle != nullptr) handle->Keep(number, description, detail, message);
  ThreadError().Keep(number, description, detail, message);
  return number;
}

brellix_status FailWithCurrentException(ErrorRecord* handle) noexcept {
  try {
    // Rethrows the exception the caller's catch block is handling, to sort it by type here; with
    // none in flight this would end the program.
    throw;
  } catch (const automation::Error& e) {
    // Fetching or copying the texts can itself throw; the number is then still reported, with
    // empty texts.
    try {
      return Fail(handle, e.Number(), e.Description(), e.Detail(), e.Message());
    } catch (...) {
      return Fail(handle, e.Number(), {}, {}, {});
    }
  } catch (const std::bad_alloc&) {
    // Has to stand before std::exception, its base class, which would otherwise catch it as an
    // internal error.
    return Fail(handle, BRELLIX_E_OUT_OF_MEMORY, "Out of memory", {}, "Out of memory");
  } catch (const std::exception& e) {
    return Fail(handle, BRELLIX_E_INTERNAL, "Internal error", e.what(), e.what());
  } catch (...) {
    return Fail(handle, BRELLIX_E_INTERNAL, "Internal error", "an exception of unknown type",
                "Internal error: an exception of unknown type");
  }
}

std::string RequiredText(const char* text, const char* function, const char* name) {
  return std::string(Required(text, function, name));
}

void GiveText(const std::string& text, char* buffer, std::size_t size, std::size_t* needed) {
  if (!CopyOut(text, buffer, size, needed)) throw BufferTooSmall(text.size() + 1, size);
}

void GiveText(brellix_controller& handle, std::string text, char* buffer, std::size_t size,
              std::size_t* needed) {
  // Kept before the copy, so the text stays on the handle even when the buffer turns out too
  // small.
  handle.lastText = std::move(text);
  GiveText(handle.lastText, buffer, size, needed);
}

}  // namespace brellix::c
