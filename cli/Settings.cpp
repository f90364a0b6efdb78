// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Settings.h"

#include "Session.h"
#include "SettingTable.h"

namespace brellix::cli {
namespace {

// The shared table's entry as get and set use it: whole numbers are JSON numbers, the rest
// text, and a value the setting cannot take is a usage error.
Setting FromTable(const settings::Setting& entry) {
  const settings::Setting* shared = &entry;
  return {entry.name,
          entry.values,
          entry.help,
          [shared](Controller& c) {
            std::string text = shared->get(c);
            Json json =
                shared->kind == settings::ValueKind::kWhole ? Json(std::stoi(text)) : Json(text);
            return SettingValue{std::move(text), std::move(json)};
          },
          [shared](const std::string& text) -> SettingAction {
            try {
              return shared->prepare(text);
            } catch (const settings::ValueError& e) {
              throw UsageError(e.what());
            }
          },
          entry.lasts};
}

std::vector<Setting> MakeSettings() {
  std::vector<Setting> s;
  for (const settings::Setting& entry : settings::Table()) s.push_back(FromTable(entry));
  return s;
}

}  // namespace

std::string LastingText(Lasting lasting) {
  return lasting == Lasting::kUntilRestart
             ? "it lasts until the controller restarts (the start-up buffer can set it at each "
               "restart)"
             : "it lasts until the controller restarts, unless memory store keeps it";
}

const std::vector<Setting>& Settings() {
  // Built on the first call and const from then on. The vector never reallocates, so references
  // from FindSetting and the pointers that get holds stay valid.
  static const std::vector<Setting> settings = MakeSettings();
  return settings;
}

const Setting& FindSetting(const std::string& name) {
  for (const Setting& setting : Settings()) {
    if (setting.name == name) return setting;
  }
  throw UsageError("no setting named '" + name + "'; the settings are " + settings::Names());
}

}  // namespace brellix::cli
