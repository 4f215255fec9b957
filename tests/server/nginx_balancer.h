#pragma once
// Debian's nginx as the balancer in front of back-end replicas, on loopback with a folder, a port and
// a configuration of its own (nothing from /etc/nginx).

#include "tests/support/backend_process.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace backend::test {

class NginxBalancer {
  public:
    /// Starts nginx (with that many worker processes) spreading requests over the replicas' ports;
    /// skipReason() says why it could not.
    explicit NginxBalancer(const std::vector<int>& replicaPorts, int workers = 2);
    ~NginxBalancer();
    NginxBalancer(const NginxBalancer&) = delete;
    NginxBalancer& operator=(const NginxBalancer&) = delete;

    const std::string& skipReason() const { return skipReason_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }
    /// The master process (its workers are its children); -1 when it did not start.
    pid_t pid() const { return pid_; }
    httplib::Client client() const;

    /// The configuration it runs with, for a benchmark or a deployment to start from.
    static std::string configuration(const std::string& prefix, int port, const std::vector<int>& replicaPorts,
                                     int workers = 2);

  private:
    TempDir folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string skipReason_;
};

} // namespace backend::test
