// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "brellix/Port.h"
#include "link/DeviceBackend.h"

namespace brellix::bench {

// Names "counted:/dev/..." open the device backend as a plain device name would, and the
// benchmark keeps the backend to read its counts of system calls.
inline FdBackend*& CountedBackend() {
  static FdBackend* opened = nullptr;
  return opened;
}

inline void RegisterCountedDevices() {
  Port::RegisterBackend("counted", [](const std::string& name, const std::string& options,
                                      const std::shared_ptr<Clock>&) {
    BackendOpenResult opened = DeviceBackend::Open(name.substr(name.find(':') + 1), options);
    CountedBackend() = static_cast<FdBackend*>(opened.backend.get());
    return opened;
  });
}

// The benchmark's "syscalls" counter: the calls made in its loop, per iteration.
inline void SetSystemCalls(benchmark::State& state, std::uint64_t calls) {
  state.counters["syscalls"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

// The system calls the counted device has made so far.
inline std::uint64_t CountedSystemCalls() {
  return CountedBackend() ? CountedBackend()->Calls().Total() : 0;
}

}  // namespace brellix::bench
