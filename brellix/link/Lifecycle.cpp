// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Construction, the port's life and the members that only touch the port.
#include <cmath>

#include "brellix/Port.h"
#include "brellix/WireBytes.h"
#include "link/CalvexFactory.h"
#include "link/ControllerImpl.h"
#include "link/DeviceHolders.h"
#include "link/Errors.h"
#include "link/OpenFailure.h"

namespace brellix {

ControllerImpl::ControllerImpl() : ControllerImpl(nullptr, nullptr, nullptr) {}

ControllerImpl::ControllerImpl(std::unique_ptr<SerialPort> port_, std::shared_ptr<Clock> clock_,
                               std::shared_ptr<UserInterface> ui_)
    : clock(clock_ ? std::move(clock_) : RealClock()),
      ui(ui_ ? std::move(ui_) : HeadlessUserInterface()) {
  port = port_ ? std::move(port_) : std::make_unique<brellix::Port>(clock);
  port->SetInputMode(0);
  port->SetTimeout(350);
  timeOutSeconds = 0.0;
  portOpen = false;
  InitDefaults();
  restoreMemory = true;
  resetOnOpen = true;
  LoadCalvexLibrary();
}

void ControllerImpl::Ui(std::shared_ptr<UserInterface> value) {
  ui = value ? std::move(value) : HeadlessUserInterface();
}

ControllerImpl::~ControllerImpl() {
  try {
    ClosePort();
  } catch (...) {
    // A port that fails to close on the way out has nothing left to report to.
  }
}

void ControllerImpl::InitDefaults() {
  microcodeCorrupt = false;
  for (int i = 0; i < 6; ++i) axisEnabled[i] = true;
  axisNames = {"FX", "FY", "FZ", "TX", "TY", "TZ", "FR", "TR"};
  dataMode = DataMode::Ascii;
  errorMarkerLong = std::string(1, wire::kNak) + "E1";
  errorMarkerShort = std::string(1, wire::kNak) + "E";
  dataType = DataType::R;
  checkSumOn = false;
  ForgetDataSettings();
  ForgetConfiguration();
  streaming = false;
}

void ControllerImpl::EnsurePortOpen() const {
  if (!portOpen) throw errors::NoPortOpen();
}

void ControllerImpl::OpenPort(const std::string& name, const std::string& options) {
  ClosePort();
  port->PrepareOpen(0);
  const link::OpenResult opened = link::OpenWithReason(*port, name, options);
  switch (opened.outcome) {
    case link::OpenResult::Outcome::Opened: {
      portOpen = true;
      portName = name;
      // Another line, maybe another controller: what a restart told of the generation, and a
      // record length learnt, hold no more until a restart or a record tells them again.
      generation.known = false;
      learntFormat.reset();
      port->SetBufferSizes(32768, 32768);
      std::int32_t waiting = port->InputCount();
      if (waiting >= 1) port->Read(waiting);
      if (resetOnOpen) Reset();
      return;
    }
    case link::OpenResult::Outcome::Failed:
      throw errors::OpenFailed(name, opened.reason);
    case link::OpenResult::Outcome::InUse:
      throw errors::OpenInUse(name, opened.reason);
    case link::OpenResult::Outcome::Other:
      // Any other answer of a host's port: nothing opened, and nothing to say why.
      return;
  }
}

void ControllerImpl::ThrowExplained(const automation::Error& e) const {
  // Silence, or records that lost bytes, while another program reads the same device: that
  // program takes the controller's answers away.
  constexpr std::string_view kHint = "may be in use by another program";
  const bool silence = e.Number() == errc::kNotResponding || e.Number() == errc::kRecordShape;
  if (!silence || !portOpen || e.Detail().find(kHint) != std::string::npos) throw e;
  std::vector<DeviceHolder> holders = OtherDeviceHolders(portName);
  if (holders.empty()) throw e;
  std::string hint = portName + " " + std::string(kHint) + ": " + DescribeHolders(holders) +
                     " has it open too and may be taking the controller's answers; close it "
                     "and try again";
  throw automation::Error(e.Number(), e.Description(),
                          e.Detail().empty() ? hint : e.Detail() + "; " + hint);
}

void ControllerImpl::ClosePort() {
  if (!portOpen) return;
  port->Close();
  portOpen = false;
}

void ControllerImpl::TimeOut(double seconds) {
  timeOutSeconds = seconds;
  // The default rounding mode rounds halves to the even neighbour.
  port->SetTimeout(static_cast<std::int32_t>(std::nearbyint(seconds * 1000.0)));
}

void ControllerImpl::Purge() {
  EnsurePortOpen();
  port->PurgeBuffers(15);
}

std::string ControllerImpl::ReadFromPort() {
  std::int32_t waiting = port->InputCount();
  return port->Read(waiting);
}

}  // namespace brellix
