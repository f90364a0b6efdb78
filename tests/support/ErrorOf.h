// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include "automation/Error.h"

namespace brellix::testing {

// Runs `body` and returns the error it raised; fails the test when it raised none.
template <class Body>
automation::Error ErrorOf(Body&& body) {
  try {
    body();
  } catch (const automation::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return automation::Error(0, "");
}

}  // namespace brellix::testing
