/*
 * Runs a private nginx in front of several replicas of the back end. The constructor writes a
 * configuration into its own folder, forks, executes nginx and polls it until it answers; the
 * destructor stops it and collects the exit status. pid_ ties these together: it is set only once
 * nginx has answered, and otherwise skipReason_ says why there is no balancer. client() connects
 * to the port tried last, so it is of use only after a successful start.
 */
#include "nginx_balancer.h"

#include "free_port.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace backend::test {

std::string NginxBalancer::configuration(const std::string& prefix, int port, const std::vector<int>& replicaPorts,
                                         int workers) {
    std::string servers;
    for (int replica : replicaPorts)
        servers += "    server 127.0.0.1:" + std::to_string(replica) + " max_fails=1 fail_timeout=2s;\n";
    // As root the workers would switch to "nobody": they run as the starting user instead, and never
    // write a temporary file (proxy_max_temp_file_size 0), so the private folder is all they touch.
    std::string user = geteuid() == 0 ? "user root root;\n" : "";
    // With "daemon off" nginx stays the forked child itself, so the pid from fork is the one to
    // wait for and signal. Keeping connections to the replicas open needs HTTP 1.1 and an empty
    // Connection header besides "keepalive". A replica that fails, times out or answers 503 has
    // its request passed on to the next one, within nginx's own rules on what may be repeated.
    return user + "daemon off;\nworker_processes " + std::to_string(workers) + ";\npid " + prefix + "/nginx.pid;\nerror_log " + prefix +
           "/error.log warn;\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n"
           "  client_body_temp_path " + prefix + "/body;\n  proxy_temp_path " + prefix + "/proxy;\n"
           "  fastcgi_temp_path " + prefix + "/fastcgi;\n  uwsgi_temp_path " + prefix + "/uwsgi;\n"
           "  scgi_temp_path " + prefix + "/scgi;\n"
           "  upstream replicas {\n" + servers + "    keepalive 64;\n  }\n"
           "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " backlog=4096;\n"
           "    location / {\n      proxy_pass http://replicas;\n      proxy_http_version 1.1;\n"
           "      proxy_set_header Connection \"\";\n      proxy_set_header Host $http_host;\n"
           "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
           "      proxy_next_upstream error timeout http_503;\n      proxy_max_temp_file_size 0;\n"
           "      proxy_connect_timeout 1s;\n    }\n  }\n}\n";
}

NginxBalancer::NginxBalancer(const std::vector<int>& replicaPorts, int workers) {
    const char* binary = "/usr/sbin/nginx";
    if (access(binary, X_OK) != 0) {
        skipReason_ = "no nginx at /usr/sbin/nginx; install nginx";
        return;
    }
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = freeLoopbackPort();
        auto conf = folder_.write("nginx.conf", configuration(folder_.path().string(), port_, replicaPorts, workers));
        pid_t pid = fork();
        if (pid == 0) {
            std::string log = (folder_ / "stderr.log").string();
            FILE* out = std::fopen(log.c_str(), "w");
            if (out) {
                dup2(fileno(out), STDOUT_FILENO);
                dup2(fileno(out), STDERR_FILENO);
            }
            execl(binary, binary, "-p", folder_.path().c_str(), "-c", conf.c_str(), "-e",
                  (folder_ / "error.log").c_str(), nullptr);
            // execl returns only when it fails; _exit then ends the child without running the exit
            // handlers it inherited from the test process.
            _exit(127);
        }
        // Up once it answers; a port taken meanwhile makes it exit, and another port is tried.
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            // WNOHANG makes this a quick look: it gives the pid only if nginx has already exited,
            // which ends this attempt early.
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            httplib::Client probe("127.0.0.1", port_);
            probe.set_connection_timeout(std::chrono::milliseconds(100));
            // Any HTTP answer will do, even an error status: this asks whether nginx is up, not
            // whether the replicas are well.
            if (probe.Get("/_health")) {
                pid_ = pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // An nginx that runs but never answered is killed and collected before another port is
        // tried.
        if (pid_ < 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
    if (pid_ < 0) skipReason_ = "nginx did not start (see its error.log)";
}

NginxBalancer::~NginxBalancer() {
    if (pid_ <= 0) return;
    // SIGQUIT lets nginx finish open requests. It gets about 3 seconds, 300 waits of 10 ms, before
    // SIGKILL.
    kill(pid_, SIGQUIT);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

httplib::Client NginxBalancer::client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(10));
    return client;
}

} // namespace backend::test
