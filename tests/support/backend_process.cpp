/*
 * Runs the server binary as a child whose stdout and stderr share one pipe, in two ways.
 * BackendProcess keeps it running: a reader thread appends to output_ under mutex_ and signals
 * changed_, on which the constructor and waitForOutput wait. runBackend instead reads the pipe on
 * the calling thread until it closes, with a second thread as time limit. rawGet needs neither and
 * talks to a port over a plain socket.
 */
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

extern char** environ;

namespace backend::test {
namespace {

// The defaults mean that nothing was started. Whoever receives a started child must close readFd
// and reap pid.
struct Spawned {
    pid_t pid = -1;
    int readFd = -1;
};

// The child must not see the developer's own VESTRO_* settings, only the ones a test gives.
Spawned spawn(const std::vector<std::string>& args, const Env& env) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("VESTRO_", 0) != 0) envStrings.emplace_back(*e);
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    // Both arrays point into the string vectors, so each vector must be complete before its first
    // data() is taken. All allocation happens before the fork, because another thread may hold the
    // allocator's lock at that moment.
    std::vector<char*> envp, argv;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{VESTRO_BACKEND_BIN};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    for (auto& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return {};
    // Taken before the fork: if the parent dies before prctl runs, no death signal comes, and only
    // the changed parent pid tells the child. On Linux the signal follows the forking thread, so
    // that thread must outlive the server.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test killed on its time limit must not leave its server running (and holding ports and
        // whatever descriptors the test run inherited).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; the caller then sees exit code 127.
        _exit(127);
    }
    // While the parent holds a write end, read never reports the end of the output.
    close(fds[1]);
    return {pid, fds[0]};
}

// Exit code 3 stays 3; death by SIGKILL (9) gives 137.
int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

BackendProcess::BackendProcess(std::vector<std::string> args, Env env) {
    Spawned child = spawn(args, env);
    if (child.pid <= 0) {
        ADD_FAILURE() << "cannot start " << VESTRO_BACKEND_BIN;
        return;
    }
    pid_ = child.pid;
    reader_ = std::thread([this, fd = child.readFd] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        close(fd);
        // Setting closed_ wakes the constructor at once when the server dies without printing a
        // line.
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    bool gotLine = changed_.wait_for(lock, std::chrono::seconds(10),
                                     [this] { return closed_ || output_.find('\n') != std::string::npos; });
    // The wait also succeeds on closed_, so the newline is checked separately.
    auto newline = output_.find('\n');
    if (!gotLine || newline == std::string::npos) {
        ADD_FAILURE() << "vestro-backend printed no address; output:\n" << output_;
        return;
    }
    url_ = output_.substr(0, newline);
    auto colon = url_.rfind(':');
    if (url_.rfind("http://127.0.0.1:", 0) == 0 && colon != std::string::npos)
        port_ = std::atoi(url_.c_str() + colon + 1);
    if (port_ <= 0) ADD_FAILURE() << "first line is not a loopback base address: " << url_;
}

BackendProcess::~BackendProcess() {
    // The child must be dead before the join, since the reader runs until the pipe closes.
    if (pid_ > 0 && exitCode_ < 0) stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
}

httplib::Client BackendProcess::client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

int BackendProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    // A reaped pid may be reused by the system, so a second call returns the stored code and sends
    // no signal.
    if (exitCode_ >= 0) return exitCode_;
    kill(pid_, signal);
    int status = 0;
    // Bounded: a server that ignores the signal is killed after 10 s and reported as such.
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return exitCode_ = decodeStatus(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    ADD_FAILURE() << "vestro-backend did not stop within 10 s of signal " << signal;
    return exitCode_ = decodeStatus(status);
}

std::string BackendProcess::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool BackendProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so text already printed returns true at once.
    return changed_.wait_for(lock, timeout, [&] { return output_.find(text) != std::string::npos; });
}

RunResult runBackend(std::vector<std::string> args, Env env) {
    Spawned child = spawn(args, env);
    RunResult result;
    if (child.pid <= 0) return result;
    char buffer[4096];
    ssize_t n;
    // A failing start-up prints and exits at once; a server that wrongly starts is killed after 10 s.
    std::atomic<bool> finished{false};
    // The read loop below blocks until the pipe closes, so the time limit needs its own thread.
    std::thread killer([&finished, pid = child.pid] {
        for (int i = 0; i < 1000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) kill(pid, SIGKILL);
    });
    // Drained before waitpid, as a child facing a full pipe would block and never exit.
    while ((n = read(child.readFd, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(child.readFd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    // Set before the join, which otherwise would last the full 10 s.
    finished = true;
    killer.join();
    result.exitCode = decodeStatus(status);
    return result;
}

std::string rawGet(int port, const std::string& target) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE
        // that ends the test run.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return received;
}

} // namespace backend::test
