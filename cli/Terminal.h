#pragma once

// Whether the command's standard streams are a terminal, and how wide it is: one file per
// system (posix/, windows/).
namespace brellix::cli {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();
// The columns of the terminal on standard output; 0 when it does not say.
int StandardOutputColumns();

}  // namespace brellix::cli
