// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SimJournal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "StateLock.h"

namespace brellix::sim {
namespace {

// Keeps a simulated controller's history in an append-only file. The constructor opens and locks
// the file, then either writes the heading and options to an empty one or checks them and holds
// the bytes that follow as entries. Replay decodes those entries into a model and discards them,
// while Received and Took encode new ones and pass them to Append. An entry is a kind byte and the
// raw bytes of a double, followed for 'R' by a 32-bit length and that many bytes.
constexpr std::string_view kHeading = "brellix-sim controller, kept between programs\n";
constexpr char kReceived = 'R';
constexpr char kTook = 'T';

std::string Failed(const std::string& path, const std::string& why) {
  return "sim option 'state': " + path + " " + why;
}

void PutTime(std::string& entry, double time) {
  char bytes[sizeof time];
  std::memcpy(bytes, &time, sizeof time);
  entry.append(bytes, sizeof bytes);
}

}  // namespace

SimJournal::SimJournal(const std::string& path, const std::string& options) : path_(path) {
  // Mode "a+" creates a missing file, keeps what is there, and puts each write at the end wherever
  // reading stopped.
  file_ = std::fopen(path.c_str(), "a+b");
  if (file_ == nullptr) {
    throw std::invalid_argument(
        Failed(path, "cannot be opened: " + std::string(std::strerror(errno))));
  }
  if (!LockFile(file_)) {
    // The destructor does not run for a constructor that throws, so the file is closed by hand
    // here.
    std::fclose(file_);
    throw std::invalid_argument(Failed(path, "is in use: another program drives that controller"));
  }
  std::string all;
  std::rewind(file_);
  char chunk[65536];
  // Reading up to the end of the file also lets Append write next without a seek, which C
  // otherwise requires between a read and a write on one stream.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) all.append(chunk, n);
  if (all.empty()) {
    options_ = options;
    Append(std::string(kHeading) + options + "\n");
    return;
  }
  const std::size_t optionsEnd = all.find('\n', kHeading.size());
  if (!all.starts_with(kHeading) || optionsEnd == std::string::npos) {
    std::fclose(file_);
    throw std::invalid_argument(Failed(path, "holds no simulated controller"));
  }
  options_ = all.substr(kHeading.size(), optionsEnd - kHeading.size());
  if (!options.empty() && options != options_) {
    std::fclose(file_);
    throw std::invalid_argument(Failed(path, "holds a controller made with the options \"" +
                                                 options_ + "\": give those, or none"));
  }
  entries_ = all.substr(optionsEnd + 1);
}

SimJournal::~SimJournal() {
  if (file_ != nullptr) std::fclose(file_);
}

double SimJournal::Replay(ControllerModel& model) {
  double last = 0.0;
  std::size_t at = 0;
  const std::string_view e = entries_;
  // An entry cut short (the program killed while writing it) ends the replay.
  while (at + 1 + sizeof(double) <= e.size()) {
    const char kind = e[at];
    double time = 0;
    std::memcpy(&time, e.data() + at + 1, sizeof time);
    // With an 8-byte double, an 'R' entry of 5 bytes is 1 + 8 + 4 + 5 = 18 long and a 'T' entry is
    // 9.
    std::size_t next = at + 1 + sizeof time;
    if (kind == kReceived) {
      std::uint32_t length = 0;
      if (next + sizeof length > e.size()) break;
      std::memcpy(&length, e.data() + next, sizeof length);
      next += sizeof length;
      if (next + length > e.size()) break;
      model.Receive(e.substr(next, length), time);
      next += length;
    } else if (kind == kTook) {
      model.TakeOutput(time);
    } else {
      break;
    }
    last = time;
    at = next;
  }
  // Cleared only after the loop, because `e` is a view into this string. A second Replay would
  // feed nothing and return 0.0.
  entries_.clear();
  return last;
}

void SimJournal::Received(double time, std::string_view bytes) {
  std::string entry(1, kReceived);
  PutTime(entry, time);
  const auto length = static_cast<std::uint32_t>(bytes.size());
  char lengthBytes[sizeof length];
  std::memcpy(lengthBytes, &length, sizeof length);
  entry.append(lengthBytes, sizeof lengthBytes);
  entry.append(bytes);
  Append(std::move(entry));
}

void SimJournal::Took(double time) {
  std::string entry(1, kTook);
  PutTime(entry, time);
  Append(std::move(entry));
}

void SimJournal::Append(std::string entry) {
  // One write of the whole entry; a disk that fails is a controller that cannot be kept.
  if (std::fwrite(entry.data(), 1, entry.size(), file_) != entry.size() ||
      std::fflush(file_) != 0) {
    throw std::runtime_error(
        Failed(path_, "could not be written: " + std::string(std::strerror(errno))));
  }
}

}  // namespace brellix::sim
