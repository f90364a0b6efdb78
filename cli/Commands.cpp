#include "Commands.h"

#include "Output.h"

namespace brellix::cli {

void AddControllerAction(CLI::App& parent, Cli& cli, const std::string& name,
                         const std::string& help, std::function<void(Controller&)> act,
                         const std::string& done) {
  CLI::App* sub = parent.add_subcommand(name, help);
  sub->callback([&cli, act = std::move(act), done] {
    cli.action = [act, done](Session& session) {
      act(session.Open());
      Note(done);
      return 0;
    };
  });
}

}  // namespace brellix::cli
