// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// What the server does the same on every system: the serve loop and the lines of control on
// standard input. How the line is carried is each system's own (server/posix/, server/windows/).
#include "SimServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "ServeTransport.h"

namespace brellix::sim {

namespace {

constexpr std::size_t kMaxPending = 65536;  // output nobody reads is lost past this
constexpr double kGoneGrace = 0.2;          // seconds between the fault "gone" and the hang-up
constexpr std::size_t kMaxControlLine = 4096;

const auto kStart = std::chrono::steady_clock::now();

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& hostAndPort) {
  const auto colon = hostAndPort.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const long port = std::strtol(hostAndPort.c_str() + colon + 1, &end, 10);
  if (port < 0 || port > 65535 || *end != '\0') {
    return std::nullopt;
  }
  return ListenAddress{hostAndPort.substr(0, colon), static_cast<std::uint16_t>(port)};
}

double SimServer::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

void SimServer::Control(const std::string& line) {
  // "fault=KIND,fault-after=LINE,..." sets a fault of the line, "clear" makes it sound again;
  // each is answered on standard output once it holds, so a program can wait for it. "state"
  // is answered with what a test checks of the controller, on one line of JSON after "state ".
  if (line == "state") {
    const ControllerState& s = model_.State();
    std::printf(
        "state {\"streaming\":%s,\"records_streamed\":%llu,\"sample_frequency\":%d,"
        "\"averaging\":%d,\"filter_clock\":%d,\"active_frame\":%d,\"collect_peaks\":%s,"
        "\"biases\":%zu}\n",
        s.streaming ? "true" : "false", static_cast<unsigned long long>(s.recordsStreamed),
        s.run.sampleFrequency, s.run.averaging, s.run.filterClock, s.run.activeFrame,
        s.run.collectPeaks ? "true" : "false", s.biases.size());
  } else if (line == "clear") {
    model_.ClearFault();
    std::printf("fault cleared\n");
  } else {
    try {
      SimOptions options = ParseSimOptions(line);
      if (!options.fault) throw std::invalid_argument("a line of standard input sets fault=KIND");
      model_.SetFault(*options.fault);
      std::printf("fault set\n");
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "brellix-sim: %s\n", e.what());
      std::printf("fault refused\n");
    }
  }
  std::fflush(stdout);
}

int SimServer::Serve(ServeTransport& transport) {
  std::string pending;
  std::string command;  // a line of standard input so far
  double goneAt = -1;   // when the fault "gone" struck
  // Paced by its own timing, the controller sends whether or not anyone reads, and what
  // nobody reads is lost; without delays it makes output only as fast as the line takes it.
  const bool paced = !model_.Options().noDelays;
  for (;;) {
    const double now = Now();
    const bool lineFree = transport.HasClient() && pending.empty();
    std::string out = paced || lineFree ? model_.TakeOutput(now) : std::string();
    if (transport.HasClient()) {
      pending += out;
      if (pending.size() > kMaxPending) pending.erase(0, pending.size() - kMaxPending);
      while (!pending.empty()) {
        const std::size_t n = transport.Send(pending);
        if (n == 0) break;
        pending.erase(0, n);
      }
    }
    if (model_.Gone() && goneAt < 0) {
      // The fault "gone": the device is pulled, once what it sent before has had a moment to
      // arrive (a hang-up drops what the other side has not read yet).
      std::fprintf(stderr, "brellix-sim: the device has gone (fault gone)\n");
      goneAt = Now();
    }
    if (goneAt >= 0 && Now() - goneAt >= kGoneGrace) {
      // A pseudo-terminal goes with the process; a TCP client is dropped and the next one
      // finds the device back.
      if (!transport.DropClient()) return 0;
      pending.clear();
      model_.ClearFault();
      goneAt = -1;
    }

    // Sleep until input comes or the model has output due; no polling loop.
    double timeout = -1;
    if (!paced && (!transport.HasClient() || !pending.empty())) {
      // Nothing new is made until the line has taken what waits (the transport wakes the loop
      // when it takes more), or until a client comes to take it.
    } else if (auto next = model_.NextOutputTime()) {
      timeout = std::clamp(*next - Now(), 0.0, 60.0);
    }
    if (paced && !pending.empty() && timeout < 0) timeout = 0.05;
    if (goneAt >= 0) timeout = std::clamp(goneAt + kGoneGrace - Now(), 0.0, 1.0);
    const ServeEvents events = transport.Wait(timeout, !pending.empty());
    if (events.failed) return 1;
    if (events.stop) return 0;
    for (char c : events.control) {
      if (c != '\n') {
        if (command.size() < kMaxControlLine) command.push_back(c);
        continue;
      }
      Control(command);
      command.clear();
    }
    if (!events.received.empty()) model_.Receive(events.received, Now());
    if (events.clientLeft) pending.clear();  // the controller keeps its state for the next one
  }
}

}  // namespace brellix::sim
