// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/OpenLine.h"

#include <utility>

namespace brellix {
namespace {

// What a backend told of its device gone, on the thread that asked it to wait.
thread_local std::string toldGone;

}  // namespace

void TellDeviceGone(std::string reason) {
  toldGone = std::move(reason);
}

namespace link {

OpenLine::OpenLine(std::unique_ptr<PortBackend> backend, std::string name)
    : backend_(std::move(backend)), name_(std::move(name)) {}

bool OpenLine::Write(std::string_view bytes) {
  return !gone_ && backend_->Write(bytes);
}

std::size_t OpenLine::ReadAvailable(std::string& into) {
  // What came before the device went is still there to be read.
  return backend_->ReadAvailable(into);
}

std::optional<std::size_t> OpenLine::Waiting() {
  if (gone_) return std::nullopt;
  return backend_->Waiting();
}

bool OpenLine::WaitForInput(double seconds) {
  if (gone_) return false;
  // What another line left untaken is no reason of this one.
  toldGone.clear();
  if (backend_->WaitForInput(seconds)) return true;
  gone_ = true;
  goneReason_ = std::exchange(toldGone, {});
  if (goneReason_.empty()) goneReason_ = "the connection said that nothing more can arrive";
  return false;
}

void OpenLine::Discard() {
  backend_->Discard();
}

}  // namespace link
}  // namespace brellix
