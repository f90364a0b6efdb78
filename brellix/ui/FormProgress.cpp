// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ui/FormProgress.h"

#include <stdexcept>

namespace brellix::ui {

FormProgress::FormProgress(UserInterface& ui) : view_(ui.CreateProgressView()) {
  view_->SetCaption("Calibration Download Progress");
}

FormProgress::~FormProgress() = default;

void FormProgress::Caption(const std::string& caption) {
  view_->SetCaption(caption);
}

void FormProgress::Show(const std::string& caption, const Operation& operation) {
  if (shown_) throw std::logic_error("FormProgress: a form runs one operation only");
  shown_ = true;
  try {
    view_->SetCaption(caption);
    operation(*view_);
  } catch (...) {
    view_->Close();
    throw;
  }
  view_->Close();
}

}  // namespace brellix::ui
