#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

// How a long transfer shows its progress: a caption, a label naming the current step and a
// bar with a minimum, maximum and value. The user interface decides what it looks like.
class BRELLIX_API ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetMinimum(float value) = 0;
  virtual void SetMaximum(float value) = 0;
  virtual void SetValue(float value) = 0;
  virtual float Value() const = 0;
  virtual void Close() = 0;
};

}  // namespace brellix
