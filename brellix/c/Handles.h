// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// The two handles of the C interface, and how each of its functions runs a body of C++ on
// them: every exception becomes a status and is kept as the handle's and the thread's last
// failure, so that none crosses into the caller.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "CalibratedUnits.h"
#include "ErrorRecord.h"
#include "HostUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/brellix.h"
#include "calvex/CalvexWriter.h"

struct brellix_controller {
  std::shared_ptr<brellix::c::HostUserInterface> ui;
  std::unique_ptr<brellix::Controller> controller;
  // Kept while the handle is read, and by the functions that take a const handle.
  mutable brellix::c::ErrorRecord error;
  std::string lastText;
  // The calibrated units of the running stream, or why it has none.
  std::optional<brellix::c::CalibratedUnits> streamUnits;
  std::optional<automation::Error> streamUnitsError;
};

struct brellix_calfile {
  calvex::CalvexWriter writer;
  mutable brellix::c::ErrorRecord error;
};

namespace brellix::c {

inline constexpr const char* kInvalidArgument = "Invalid procedure call or argument";

// An argument a function cannot take: error 5 with the function and the argument in its detail.
automation::Error InvalidArgument(const char* function, const std::string& why);

// A text that did not fit the caller's buffer.
automation::Error BufferTooSmall(std::size_t needed, std::size_t size);

// Keeps the failure on the handle (when there is one) and on the thread; returns its number.
brellix_status Fail(ErrorRecord* handle, std::uint32_t number, const std::string& description,
                    const std::string& detail, const std::string& message) noexcept;

// The status of the exception being handled, kept on `handle` (when there is one) and on the
// thread. Called from a catch block only; out of line, so that every function's own code stays
// small.
brellix_status FailWithCurrentException(ErrorRecord* handle) noexcept;

// Runs body() and turns whatever it throws into a status kept on `handle`. Inlined into each
// function: a call of the interface costs what its body does and nothing more.
template <class Body>
[[gnu::always_inline]] inline brellix_status Guarded(ErrorRecord* handle, Body&& body) noexcept {
  try {
    body();
    return BRELLIX_OK;
  } catch (...) {
    return FailWithCurrentException(handle);
  }
}

// A function without a handle.
template <class Body>
[[gnu::always_inline]] inline brellix_status OnThread(Body&& body) noexcept {
  return Guarded(nullptr, std::forward<Body>(body));
}

// A function of a controller, which body takes as its handle: a null handle fails on the
// thread alone.
template <class Handle, class Body>
[[gnu::always_inline]] inline brellix_status OnController(Handle* handle, const char* function,
                                                          Body&& body) noexcept {
  if (handle == nullptr) {
    return OnThread([&] { throw InvalidArgument(function, "the controller is NULL"); });
  }
  return Guarded(&handle->error, [&] { body(*handle); });
}

template <class Handle, class Body>
[[gnu::always_inline]] inline brellix_status OnCalFile(Handle* handle, const char* function,
                                                       Body&& body) noexcept {
  if (handle == nullptr) {
    return OnThread([&] { throw InvalidArgument(function, "the calibration file is NULL"); });
  }
  return Guarded(&handle->error, [&] { body(handle->writer); });
}

// An output or input pointer the function needs.
template <class T>
T* Required(T* pointer, const char* function, const char* name) {
  if (pointer == nullptr) throw InvalidArgument(function, std::string("`") + name + "` is NULL");
  return pointer;
}

// A text argument the function needs.
std::string RequiredText(const char* text, const char* function, const char* name);

// A text out of a controller function: kept as the handle's last text, then copied out.
void GiveText(brellix_controller& handle, std::string text, char* buffer, std::size_t size,
              std::size_t* needed);
// A text out of a function without that keeping.
void GiveText(const std::string& text, char* buffer, std::size_t size, std::size_t* needed);

}  // namespace brellix::c
