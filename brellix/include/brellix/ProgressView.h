// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

/// How a long transfer (a download, a verification, a store through the memory editor, a
/// microcode update) shows its progress: a caption, a label naming the current step and a bar
/// with a minimum, maximum and value. The user interface decides what it looks like; the
/// library calls it on the thread of the transfer, between its steps.
class BRELLIX_API ProgressView {
 public:
  virtual ~ProgressView() = default;                        ///< Releases the view.
  virtual void SetCaption(const std::string& caption) = 0;  ///< The transfer's title.
  virtual void SetLabel(const std::string& text) = 0;       ///< The step now running.
  virtual void SetMinimum(float value) = 0;                 ///< The bar's empty end.
  virtual void SetMaximum(float value) = 0;                 ///< The bar's full end.
  virtual void SetValue(float value) = 0;                   ///< How far the bar is.
  virtual float Value() const = 0;                          ///< The value last set.
  virtual void Close() = 0;                                 ///< The transfer has ended.
};

}  // namespace brellix
