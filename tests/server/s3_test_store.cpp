#include "s3_test_store.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace backend::test {

S3TestStore::S3TestStore(const std::string& bucket) {
    std::filesystem::path folder = std::filesystem::path(VESTRO_SOURCE_DIR) / "tests/server/s3store";
    if (!std::filesystem::exists(folder / "node_modules/@20minutes/s3rver")) {
        skipReason_ = "the test object store is not installed: run ./run deps (npm ci in " + folder.string() + ")";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        skipReason_ = "no pipe";
        return;
    }
    std::string script = (folder / "serve.js").string(), directory = (folder_ / "store").string();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp("node", "node", script.c_str(), directory.c_str(), bucket.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    // Its first line is the address; anything else (or nothing within 10 s) is a failure to start.
    std::string line;
    char c = 0;
    pollfd entry{fds[0], POLLIN, 0};
    while (poll(&entry, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(fds[0]);
    if (line.rfind("http://127.0.0.1:", 0) == 0) {
        url_ = line;
    } else {
        skipReason_ = "the test object store did not start: " + line;
        stop();
    }
}

S3TestStore::~S3TestStore() {
    stop();
}

void S3TestStore::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace backend::test
