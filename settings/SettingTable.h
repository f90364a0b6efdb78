// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brellix/Controller.h"

namespace brellix::settings {

// The controller's settings by readable name, as the command's get and set and the C interface
// both take them: one table, so that a name or a value one of them accepts the other accepts
// too.

// How a value reads: a whole number ("10"), or any other text ("on", "ascii", "FX,FY").
enum class ValueKind { kWhole, kText };

// A value that the setting cannot take; what() says which values it can.
class ValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The write of a setting, once its value has been understood.
using Write = std::function<void(Controller&)>;

// How long a value that is written lasts: the run-time memory, which a restart replaces with the
// permanent one unless it was stored there (memory store, StoreRunMemory); or the data format,
// which every restart puts back as the start-up buffer sets it.
enum class Lasting { kUntilRestartUnlessStored, kUntilRestart };

struct Setting {
  std::string name;    // "sample-frequency"
  std::string values;  // what set accepts, for help texts: "on|off", "number (0 is off)"
  std::string help;
  ValueKind kind = ValueKind::kText;
  // The value as the text that set takes back.
  std::function<std::string(Controller&)> get;
  // Understands the text (a ValueError when it cannot) before anything is sent.
  std::function<Write(const std::string&)> prepare;
  Lasting lasts = Lasting::kUntilRestartUnlessStored;
};

const std::vector<Setting>& Table();
// The setting of that name, or null.
const Setting* Find(std::string_view name);
// "data-mode, data-type, ...": every name, for messages about one that is not there.
std::string Names();

}  // namespace brellix::settings
