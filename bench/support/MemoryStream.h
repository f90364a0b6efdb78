// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "brellix/Port.h"

namespace brellix::bench {

// A controller in memory under a Port: it answers every line and, once streaming, hands the
// port a burst of `record`s at each read, as a line does, so that ReadStreaming costs only the
// library's own work (the port's buffer included): no waiting, no system calls.
class MemoryStream : public PortBackend {
 public:
  explicit MemoryStream(std::string record) : record_(std::move(record)) {
    // About what one read of the pseudo-terminal takes while the simulator streams.
    while (burst_.size() < 2048) burst_ += record_;
  }

  bool Write(std::string_view bytes) override {
    // A single record (Ctrl-T): what a binary stream's start reads first, without a restart, to
    // learn the record's length.
    if (bytes == "\x14") {
      pending_ += record_;
      return true;
    }
    const std::string line(bytes.substr(0, bytes.find('\r')));
    pending_ += line + "\r\x06";
    if (line == "QS") {
      pending_ += "\r";
      streaming_ = true;
    } else if (line == "CL") {
      pending_ += "Line feeds enabled\r\n\x06\r\n>";
    } else {
      pending_ += "\r\n>";
    }
    return true;
  }
  std::size_t ReadAvailable(std::string& into) override {
    const std::string& bytes = pending_.empty() && streaming_ ? burst_ : pending_;
    into += bytes;
    const std::size_t added = bytes.size();
    pending_.clear();
    return added;
  }
  std::optional<std::size_t> Waiting() override {
    return streaming_ ? burst_.size() : pending_.size();
  }
  bool WaitForInput(double) override { return true; }
  void Discard() override { pending_.clear(); }

 private:
  std::string record_;
  std::string burst_;
  std::string pending_;
  bool streaming_ = false;
};

}  // namespace brellix::bench
