// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "sim/ControllerModel.h"

#include <algorithm>
#include <cmath>

#include "FaultLine.h"
#include "LineDelivery.h"
#include "ModelCore.h"

namespace brellix::sim {

namespace {

// The faults of the line among `faults`, in the order they stand on it from the controller
// out. Faults counted from power-on are ordered by their byte, the latest nearest to the
// controller, so that each strikes the byte of the controller's own output it names even when
// one nearer the host drops a byte.
std::vector<LineFault> LineFaultsOutward(const std::vector<LineFault>& faults) {
  std::vector<LineFault> line;
  for (const LineFault& f : faults) {
    if (f.phase == FaultPhase::kDownload) continue;  // the download makes its own
    const bool twice = std::any_of(line.begin(), line.end(), [&](const LineFault& g) {
      return g.kind == f.kind && g.after == f.after && g.occurrence == f.occurrence &&
             g.at == f.at && g.phase == f.phase;
    });
    if (!twice) line.push_back(f);
  }
  auto fromPowerOn = std::stable_partition(line.begin(), line.end(),
                                           [](const LineFault& f) { return f.after.empty(); });
  std::stable_sort(line.begin(), fromPowerOn,
                   [](const LineFault& a, const LineFault& b) { return a.at > b.at; });
  return line;
}

}  // namespace

ControllerModel::ControllerModel(SimOptions options)
    : core_(std::make_unique<ModelCore>(std::move(options))) {
  LineSource* behind = core_.get();
  for (const LineFault& fault : LineFaultsOutward(core_->options.faults)) {
    lasting_.push_back(std::make_unique<FaultLine>(*core_, *behind));
    lasting_.back()->Set(fault);
    behind = lasting_.back().get();
  }
  line_ = std::make_unique<FaultLine>(*core_, *behind);
  if (core_->options.fault) SetFault(*core_->options.fault);
  if (core_->options.line.kind != LineModel::Kind::kWhole) {
    delivery_ = std::make_unique<LineDelivery>(core_->options.line, core_->options.baud / 10.0);
  }
}

// Defined here, where both classes are complete, as unique_ptr needs to delete them.
ControllerModel::~ControllerModel() = default;

void ControllerModel::Receive(std::string_view bytes, double now) {
  line_->Receive(bytes, now);
  PutOnLine(now);
}

void ControllerModel::AdvanceTo(double now) {
  line_->Receive({}, now);
  PutOnLine(now);
}

void ControllerModel::PutOnLine(double now) {
  if (!delivery_) return;
  // The controller hands the line its next output once the UART has carried the last: at the
  // time it was made, or the time the UART became free, whichever is later, however long after
  // that the host looks.
  for (;;) {
    const std::optional<double> made = line_->NextOutputTime();
    if (delivery_->FreeAt() > now || !made || *made > now) return;
    std::string fresh = line_->TakeOutput(now);
    if (fresh.empty()) return;
    delivery_->Put(fresh, std::max(*made, delivery_->FreeAt()));
  }
}

std::string ControllerModel::TakeOutput(double now) {
  if (!delivery_) return line_->TakeOutput(now);
  std::string out;
  for (;;) {
    PutOnLine(now);
    std::string arrived = delivery_->Take(now);
    if (arrived.empty()) return out;
    out += arrived;
  }
}

std::optional<double> ControllerModel::NextOutputTime() const {
  if (!delivery_) return line_->NextOutputTime();
  std::optional<double> next = delivery_->NextArrival();
  // Output the controller makes later goes on the line then, or once the UART is free; its
  // first byte is through a byte's time later (and with a USB adapter later still, which the
  // next look tells). What was made by the last time the model was told is on the line already.
  if (std::optional<double> made = line_->NextOutputTime()) {
    const double through = std::max(*made, delivery_->FreeAt()) + delivery_->ByteTime();
    next = next ? std::min(*next, through) : through;
  }
  return next;
}

void ControllerModel::SetFault(const LineFault& fault) {
  // One fault at a time, on the line or in a download, whichever its phase says.
  if (fault.phase == FaultPhase::kDownload) {
    line_->Clear();
    core_->SetDownloadFault(fault);
  } else {
    core_->ClearDownloadFault();
    line_->Set(fault);
  }
}

void ControllerModel::ClearFault() {
  line_->Clear();
  core_->ClearDownloadFault();
}

bool ControllerModel::Gone() const {
  return line_->Gone() || std::any_of(lasting_.begin(), lasting_.end(),
                                      [](const auto& fault) { return fault->Gone(); });
}

const SimOptions& ControllerModel::Options() const {
  return core_->options;
}

const ControllerState& ControllerModel::State() const {
  return core_->state;
}

ControllerState& ControllerModel::EditState() {
  return core_->state;
}

void ControllerModel::SetLoad(const std::array<double, 6>& load) {
  core_->ChangeLoad(load);
}

std::array<std::int32_t, 6> ControllerModel::CountsAt(double t) const {
  Reading reading = core_->ReadingAt(t);
  std::array<std::int32_t, 6> counts{};
  for (int i = 0; i < 6; ++i) counts[i] = static_cast<std::int32_t>(reading.values[i]);
  return counts;
}

std::uint8_t ControllerModel::MemoryByte(std::uint16_t address) const {
  return core_->MemoryByte(address);
}

}  // namespace brellix::sim
