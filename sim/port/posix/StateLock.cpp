// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "StateLock.h"

#include <sys/file.h>

namespace brellix::sim {

bool LockFile(std::FILE* file) {
  return ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace brellix::sim
