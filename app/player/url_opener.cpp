/*
 * Runs the opener as a child process with the address as its one argument, then leaves a detached
 * thread to wait for it.
 */
#include "app/player/url_opener.h"

#include "engine/core/log.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace vestro {

bool openInBrowser(const std::string& url, const std::string& opener) {
    std::string program = opener, argument = url;
    // posix_spawnp takes writable, null-terminated arguments, hence the local copies and the
    // closing nullptr.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); err != 0) {
        engine::Log::write("cannot start " + opener + " for " + url + ": " + std::strerror(err));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace vestro
