// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Records.h"

namespace brellix::cli::dashboard {

// A record with the dashboard's host time of its arrival.
struct StampedSample {
  double time = 0.0;
  Sample sample;
};

// A controller's records from one number on, with the units they are shown in. The epoch
// changes whenever the units do; the records held are then those of the new units.
struct RecordBatch {
  std::uint64_t epoch = 0;
  std::uint64_t first = 0;  // the number of the first record in `records`
  std::vector<StampedSample> records;
  Units units = Units::Counts();
  std::optional<double> rate;  // records per second now; nothing while unknown
  std::uint64_t total = 0;
};

}  // namespace brellix::cli::dashboard
