#pragma once
// Starts the real vestro-backend binary as a child process and talks to it over loopback.

#include "tests/support/temp_folder.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace backend::test {

using Env = std::vector<std::pair<std::string, std::string>>;

/// The data folder of a back end under test, removed with everything in it.
class TempDir : public vestro::testing::TempFolder {
  public:
    TempDir() : TempFolder("server-test") {}
};

class BackendProcess {
  public:
    /// Starts vestro-backend with the arguments (and only these VESTRO_* variables in its environment);
    /// waits for its first line, the base address. Fails the test when it does not come.
    BackendProcess(std::vector<std::string> args, Env env = {});
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    const std::string& url() const { return url_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    httplib::Client client() const;

    /// Sends the signal and waits; the exit code, or 128 + signal when a signal ended it.
    int stop(int signal = SIGTERM);

    /// Everything it printed so far (stdout and stderr).
    std::string output() const;

    /// Waits until its output contains the text; false after the time-out.
    bool waitForOutput(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::string url_;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string output_;
    bool closed_ = false;
};

struct RunResult {
    int exitCode = -1;
    std::string output;
};

/// Runs vestro-backend to its end (for start-up failures); kills it after 10 s.
RunResult runBackend(std::vector<std::string> args, Env env = {});

/// A raw HTTP/1.1 GET over a plain socket, "Connection: close": whatever bytes come back until the
/// server closes (headers included), for faults a normal client hides.
std::string rawGet(int port, const std::string& target);

} // namespace backend::test
