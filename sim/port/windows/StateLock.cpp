// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "StateLock.h"

#include <io.h>
#include <windows.h>

namespace brellix::sim {

// Locks the file exclusively from offset 0, set by the zeroed OVERLAPPED, over the largest length,
// and returns false at once if that fails.
bool LockFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  OVERLAPPED whole{};
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole) != 0;
}

}  // namespace brellix::sim
