// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "brellix/ProgressView.h"

namespace brellix {

// Progress that nobody watches: it only keeps the bar's value, which transfers read back.
class SilentProgressView : public ProgressView {
 public:
  void SetCaption(const std::string&) override {}
  void SetLabel(const std::string&) override {}
  void SetMinimum(float) override {}
  void SetMaximum(float) override {}
  void SetValue(float value) override { value_ = value; }
  float Value() const override { return value_; }
  void Close() override {}

 private:
  float value_ = 0;
};

}  // namespace brellix
