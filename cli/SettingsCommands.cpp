// get, set: every setting by a readable name.
#include <memory>

#include "Commands.h"
#include "Output.h"
#include "Settings.h"

namespace brellix::cli {
namespace {

int RunGet(Session& session, const std::vector<std::string>& names) {
  std::vector<const Setting*> chosen;
  for (const std::string& name : names) chosen.push_back(&FindSetting(name));
  if (chosen.empty()) {
    for (const Setting& setting : Settings()) chosen.push_back(&setting);
  }
  Controller& c = session.Open();
  Json out = Json::MakeObject();
  std::vector<std::pair<std::string, std::string>> fields;
  for (const Setting* setting : chosen) {
    SettingValue value = setting->get(c);
    out.Set(setting->key, value.json);
    fields.emplace_back(setting->name, value.text);
  }
  if (session.Json()) {
    PrintJson(out);
  } else if (names.size() == 1) {
    PrintLine(fields.front().second);  // one setting asked for: its bare value, for scripts
  } else {
    PrintFields(fields);
  }
  return 0;
}

int RunSet(Session& session, const std::string& name, const std::string& value) {
  SettingAction send = FindSetting(name).prepare(value);
  send(session.Open());
  return 0;
}

}  // namespace

void AddSettingsCommands(CLI::App& app, Cli& cli) {
  auto names = std::make_shared<std::vector<std::string>>();
  CLI::App* get = app.add_subcommand(
      "get", "Show settings by name (all of them without a name); one name prints its bare value");
  get->add_option("NAME", *names, "Setting names (see the list below)");
  get->callback([&cli, names] {
    cli.action = [names](Session& session) { return RunGet(session, *names); };
  });

  auto args = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* set = app.add_subcommand(
      "set", "Send one setting to the controller, and nothing else (no read-back)");
  set->add_option("NAME", args->first, "Setting name")->required();
  set->add_option("VALUE", args->second, "Its new value")->required();
  set->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunSet(session, args->first, args->second); };
  });
}

}  // namespace brellix::cli
