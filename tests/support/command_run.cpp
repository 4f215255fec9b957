/*
 * Runs a shell command with popen, collects its output until the pipe closes, then decodes the
 * status from pclose.
 */
#include "tests/support/command_run.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace vestro::testing {

CommandRun runCommand(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string out;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A command the shell cannot find gives the shell's 127, not -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace vestro::testing
