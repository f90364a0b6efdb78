// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

#include "HostClock.h"
#include "dashboard/Http.h"
#include "dashboard/Station.h"

namespace brellix::cli::dashboard {

// A controller's last seconds as a CSV file, made as it is sent: the "# key: value" lines of
// `stream --csv` first, one saying what was asked for and whether the history held all of it,
// then the rows, read from the controller's history a few thousand at a time. Records the
// history overwrites, or a change of units, while the file goes out are said in it.
class CsvDownload : public HttpBodySource {
 public:
  static constexpr std::size_t kRowsPerPart = 2000;

  CsvDownload(const Station& station, const HostClock& clock, double seconds);

  // What the response's headers tell before the body: the span held, and whether it falls
  // short of the one asked for.
  const CsvWindow& Window() const { return window_; }
  // "the history held 10.0 s of the 60 s asked for", or empty when nothing fell short.
  std::string ShortBy() const;

  Part Next() override;

 private:
  const Station& station_;
  const HostClock& clock_;
  const double seconds_;
  CsvWindow window_;
  std::uint64_t cursor_ = 0;
  bool started_ = false;
};

}  // namespace brellix::cli::dashboard
