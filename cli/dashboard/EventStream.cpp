// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/EventStream.h"

#include <cmath>

#include "dashboard/PageState.h"

namespace brellix::cli::dashboard {
namespace {

constexpr std::chrono::seconds kKeepAlive{2};

std::string Event(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

// The rate as the page shows it, to a tenth of a record per second.
std::optional<double> ShownRate(std::optional<double> rate) {
  if (!rate) return std::nullopt;
  return std::round(*rate * 10) / 10;
}

}  // namespace

EventStream::EventStream(const ServerParts& parts, std::string writerKey)
    : parts_(parts), writerKey_(std::move(writerKey)) {
  if (!writerKey_.empty()) attached_ = parts_.claim->Attach(writerKey_);
  const double since = parts_.clock->Now() - kBacklogSeconds;
  for (const Station* station : parts_.stations) cursors_.push_back(station->FirstSince(since));
  rates_.resize(cursors_.size());
  lastWrite_ = std::chrono::steady_clock::now();
}

EventStream::~EventStream() {
  if (attached_) parts_.claim->Detach(writerKey_);
}

bool EventStream::Writer() const {
  return attached_ && parts_.claim->IsWriter(writerKey_, parts_.clock->Now());
}

HttpBodySource::Part EventStream::Next() {
  Part part;
  part.wait = kFrame;
  if (parts_.changes->Stopped()) {
    part.more = false;
    return part;
  }
  std::string& out = part.text;
  if (!started_) {
    started_ = true;
    out += "retry: 2000\n\n";
  }
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t version = parts_.changes->Version();
  const double hostNow = parts_.clock->Now();
  const bool writer = Writer();
  const bool held = parts_.claim->Held(hostNow);
  if (!out.empty() || version != version_ || writer != wasWriter_ || held != wasHeld_) {
    version_ = version;
    wasWriter_ = writer;
    wasHeld_ = held;
    out += Event("state", PageStateJson(parts_, writer, hostNow).Dump());
  }
  for (std::size_t i = 0; i < parts_.stations.size(); ++i) {
    Station::Batch batch = parts_.stations[i]->RecordsFrom(cursors_[i], kMaxBatch);
    batch.rate = ShownRate(batch.rate);
    // Without new records only a changed rate goes: a stream that stalls is seen to slow.
    if (batch.records.empty() && batch.rate == rates_[i]) continue;
    rates_[i] = batch.rate;
    cursors_[i] = batch.first + batch.records.size();
    out += Event("records", RecordsJson(static_cast<int>(i), batch));
  }
  // A comment now and then when nothing else goes: a tab that has gone is noticed by the
  // failed write, and its claim to write ends with it.
  if (out.empty() && now - lastWrite_ >= kKeepAlive) out = ": keep-alive\n\n";
  if (!out.empty()) lastWrite_ = now;
  return part;
}

}  // namespace brellix::cli::dashboard
