// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The long operations of a controller of the dashboard: a calibration download, a verification
// and a microcode update, each with the file the page sent, run on the station's own thread
// between two streams.
#include "Output.h"
#include "TransferOutcome.h"
#include "brellix/ErrorNumbers.h"
#include "dashboard/Station.h"

namespace brellix::cli::dashboard {

Submitted Station::Submit(TransferRequest transfer) {
  Request request;
  request.transfer = std::move(transfer);
  return Queue(std::move(request));
}

std::optional<TransferKind> Station::Transfer() const {
  std::lock_guard lock(mutex_);
  return transfer_;
}

std::string Station::TransferRefusal() const {
  std::lock_guard lock(mutex_);
  return TransferRefusalLocked();
}

std::string Station::TransferRefusalLocked() const {
  if (stop_) return "the dashboard is stopping";
  if (transfer_) {
    return std::string(TransferWords(*transfer_)) + " runs on " + Port() + ": wait for it to end";
  }
  if (state_ == "disconnected") {
    return "the controller is disconnected: it streams again by itself when its device is back";
  }
  if (state_ == "opening" || state_ == "failed" || state_ == "closed") {
    return "the controller is not open: restart it first";
  }
  return "";
}

void Station::PerformTransfer(const Request& request) {
  const TransferRequest& transfer = *request.transfer;
  std::string before, beforeMessage;
  {
    std::lock_guard lock(mutex_);
    before = state_;
    beforeMessage = message_;
  }
  SetState("busy", "");
  SetOperation(request, "running", "");
  TransferReport report;
  std::string failure;
  const std::uint64_t sentBefore = session_ ? session_->SentBytes() : 0;
  try {
    if (!controller_) throw std::runtime_error("the controller is not open: restart it");
    report = RunTransfer(*controller_, transfer);
  } catch (const automation::Error& e) {
    failure = ErrorText(e);
    if (LostDevice(e)) {
      SetOperation(request, "failed", failure);
      return;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty() && controller_ && transfer.kind == TransferKind::kFlash) {
    report.result = FlashResultJson(controller_->LastFlashResult());
  }
  // An update that sent anything may have left the controller in its update mode, or changed
  // its microcode: it runs again only after a restart. One that sent nothing (declined, or a
  // file refused before the first byte) leaves the controller as it was, bias and all.
  report.needsRestart =
      transfer.kind == TransferKind::kFlash && session_ && session_->SentBytes() > sentBefore;
  std::string text = failure.empty() ? report.text : failure;
  const bool succeeded = failure.empty() && report.succeeded;
  bool restarted = false;
  if (controller_ && report.needsRestart) {
    const std::string restart = RestartAfter("microcode update");
    restarted = restart.empty();
    text += restarted ? ". The controller was restarted to run it"
                      : ". The restart after it failed: " + restart;
  } else if (controller_ && transfer.kind == TransferKind::kDownload && failure.empty()) {
    // The download restarted the controller itself: its calibration may be another now.
    try {
      ReadCalibration(*controller_);
      ReadSettings(*controller_);
      restarted = true;
    } catch (const automation::Error& e) {
      if (LostDevice(e)) {
        SetOperation(request, "failed", text + ". " + ErrorText(e));
        return;
      }
      text += ". The calibration could not be read afterwards: " + ErrorText(e);
    }
  }
  // A stream that had stopped on a fault goes again once the controller has been restarted,
  // as after the Restart button; a paused one stays paused.
  if (restarted && before == "stopped") wantStream_ = true;
  if (!wantStream_) {
    // Nothing streams afterwards: the controller is shown as it was before, unless a restart
    // after the operation failed and says so.
    std::lock_guard lock(mutex_);
    if (state_ == "busy" || state_ == "restarting") {
      state_ = before;
      message_ = beforeMessage;
    }
  }
  SetOperation(request, succeeded ? "done" : "failed", text, std::move(report.result));
}

std::string Station::RestartAfter(const std::string& what) {
  try {
    SetState("restarting", "");
    session_->Reset();
    ReadCalibration(*controller_);
    ReadSettings(*controller_);
    return "";
  } catch (const automation::Error& e) {
    if (LostDevice(e)) return ErrorText(e);
    wantStream_ = false;
    SetState("stopped", "The restart after the " + what + " failed: " + ErrorText(e));
    return ErrorText(e);
  } catch (const std::exception& e) {
    wantStream_ = false;
    SetState("stopped", "The restart after the " + what + " failed: " + e.what());
    return e.what();
  }
}

}  // namespace brellix::cli::dashboard
