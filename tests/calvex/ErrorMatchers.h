// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "automation/Error.h"

namespace calvex::testing {

// Runs the action and tells whether it failed with exactly that automation error number.
inline ::testing::AssertionResult FailsWith(std::uint32_t number,
                                            const std::function<void()>& action) {
  try {
    action();
  } catch (const automation::Error& error) {
    if (error.Number() == number) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed with error " << error.Number() << " ("
                                         << error.Description() << ") instead of " << number;
  }
  return ::testing::AssertionFailure() << "did not fail; expected error " << number;
}

}  // namespace calvex::testing
