// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Json.h"
#include "SettingTable.h"
#include "brellix/Controller.h"

namespace brellix::cli {

// A setting's value as `get` prints it: the text `set` takes, and the same as a JSON value (a
// number for the numeric settings, the text for the rest), so that get's output can be fed back
// to set.
struct SettingValue {
  std::string text;
  Json json;
};

// What set does once the value has been understood: the value is parsed before the port opens,
// so a wrong one is a usage error that sends nothing.
using SettingAction = std::function<void(Controller&)>;

// How long a change lasts, and what the command says of it: "it lasts until the controller
// restarts, unless memory store keeps it", ...
using settings::Lasting;
std::string LastingText(Lasting lasting);

// One controller setting by its readable name, with the Controller member behind it.
struct Setting {
  std::string name;    // "sample-frequency": what get and set take, the JSON key of get
  std::string values;  // what set accepts, for the help
  std::string help;
  std::function<SettingValue(Controller&)> get;
  // Parses the text (a UsageError when it cannot be) into the write of the setting.
  std::function<SettingAction(const std::string&)> prepare;
  Lasting lasts = Lasting::kUntilRestartUnlessStored;
};

const std::vector<Setting>& Settings();
// The setting of that name; a UsageError naming the known ones otherwise.
const Setting& FindSetting(const std::string& name);

}  // namespace brellix::cli
