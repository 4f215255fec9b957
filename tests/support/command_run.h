#pragma once
// Runs a program through the shell, for tests of the command-line tools.

#include <string>

namespace vestro::testing {

struct CommandRun {
    int exitCode;       ///< -1 when the program did not exit normally or could not start
    std::string output; ///< standard output and error together
};

/// Runs `command` with its standard error joined to its output and waits for it.
CommandRun runCommand(const std::string& command);

} // namespace vestro::testing
