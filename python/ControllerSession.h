// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// One Python Controller: the library's Controller and the lock that keeps it to one caller.
//
// Calls that may wait on the port run without the GIL, so other Python threads go on while a
// record or a reply is on its way. A Controller is not made for two callers at once, so every
// call (and every call through Port(), TheClock() and Ui(), which share its port, clock and
// dialogs) holds the session's lock: a second thread waits its turn instead of interleaving its
// bytes with the first one's transaction.

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <utility>

#include "brellix/Controller.h"

namespace brellix::python {

namespace py = pybind11;

struct ControllerSession {
  std::mutex mutex;
  std::unique_ptr<Controller> controller;
};

// Runs body(controller) without the GIL and with the session's lock. The arguments must be
// converted from Python before, and the result converted to Python after.
template <class Body>
auto WithController(ControllerSession& session, Body&& body) {
  py::gil_scoped_release released;
  std::lock_guard<std::mutex> lock(session.mutex);
  return std::forward<Body>(body)(*session.controller);
}

}  // namespace brellix::python
