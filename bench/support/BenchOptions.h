// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

namespace brellix::bench {

// True in the smoke run of the tests: each benchmark takes only a few iterations, and those
// that must run for long on the real clock are left out. Nothing of speed is judged then.
bool Smoke();

}  // namespace brellix::bench
