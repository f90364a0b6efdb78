// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// get, set: every setting by a readable name.
#include <memory>

#include "Commands.h"
#include "Output.h"
#include "Settings.h"

namespace brellix::cli {
namespace {

int RunGet(Session& session, const std::vector<const Setting*>& chosen, bool bare) {
  Controller& c = session.Open();
  Json out = Json::MakeObject();
  std::vector<std::pair<std::string, std::string>> fields;
  for (const Setting* setting : chosen) {
    SettingValue value = setting->get(c);
    out.Set(setting->name, value.json);
    fields.emplace_back(setting->name, value.text);
  }
  if (session.Json()) {
    PrintJson(out);
  } else if (bare) {
    PrintLine(fields.front().second);  // one setting asked for: its bare value, for scripts
  } else {
    PrintFields(fields);
  }
  return 0;
}

}  // namespace

void AddSettingsCommands(CLI::App& app, Cli& cli) {
  auto names = std::make_shared<std::vector<std::string>>();
  CLI::App* get = app.add_subcommand(
      "get",
      "Show settings by name (all of them without a name); one name prints its bare value, and "
      "--json the names and values that set takes");
  get->add_option("NAME", *names, "Setting names (see the list below)");
  // The names are looked up, and the values below understood, while the command line parses:
  // a wrong one is a usage error before any port opens.
  get->callback([&cli, names] {
    std::vector<const Setting*> chosen;
    for (const std::string& name : *names) chosen.push_back(&FindSetting(name));
    if (chosen.empty()) {
      for (const Setting& setting : Settings()) chosen.push_back(&setting);
    }
    bool bare = names->size() == 1;
    cli.action = [chosen, bare](Session& session) { return RunGet(session, chosen, bare); };
  });

  auto args = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* set = app.add_subcommand(
      "set", "Send one setting to the controller, and nothing else (no read-back)");
  set->add_option("NAME", args->first, "Setting name")->required();
  set->add_option("VALUE", args->second, "Its new value")->required();
  set->callback([&cli, args] {
    const Setting& setting = FindSetting(args->first);
    SettingAction send = setting.prepare(args->second);
    // Whether the change survives a restart is said with it.
    const std::string done =
        setting.name + " set to " + args->second + "; " + LastingText(setting.lasts);
    cli.action = [send, done](Session& session) {
      send(session.Open());
      Note(done);
      return 0;
    };
  });
}

}  // namespace brellix::cli
