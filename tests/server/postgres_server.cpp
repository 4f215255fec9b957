/*
 * Drives a private PostgreSQL server through its own command-line programs. The constructor finds
 * the programs, hands the folder over when root, runs initdb, picks a port and starts the server;
 * the first step that fails leaves its reason in skipReason_. Those programs go through run(),
 * which changes user under root and reports plain success or failure. running_ follows the result
 * of pg_ctl, so stop() and start() can be used in turn on the same data and port. createDatabase()
 * needs the server running.
 */
#include "postgres_server.h"

#include "free_port.h"

#include "server/postgres_connection.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace backend::test {
namespace {

// The newest installed server's programs, or "".
std::string findBinaries() {
    // Versions are compared as numbers, since as text "9" would beat "16". Zero stands for none
    // found; with the error code, a missing folder gives an empty loop instead of an exception.
    int newest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        std::string version = entry.path().filename().string();
        bool number = !version.empty() && version.find_first_not_of("0123456789") == std::string::npos;
        if (number && std::filesystem::exists(entry.path() / "bin/initdb")) newest = std::max(newest, std::stoi(version));
    }
    return newest ? "/usr/lib/postgresql/" + std::to_string(newest) + "/bin" : "";
}

} // namespace

PostgresServer::PostgresServer() {
    binaries_ = findBinaries();
    if (binaries_.empty()) {
        skipReason_ = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb); install postgresql";
        return;
    }
    if (geteuid() == 0) {
        passwd* user = getpwnam("postgres");
        if (!user) {
            skipReason_ = "running as root and there is no \"postgres\" user to run the server as";
            return;
        }
        // The temporary folder was made by root, so it changes owner before run() starts programs
        // as postgres that must write in it.
        if (chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            skipReason_ = "cannot hand " + folder_.path().string() + " to the postgres user";
            return;
        }
    }
    // With "trust" the server asks for no password, which is why connection() gives none.
    if (!run({binaries_ + "/initdb", "-D", (folder_ / "data").string(), "-A", "trust", "-U", "postgres", "-E",
              "UTF8", "--locale=C.UTF-8", "--no-sync"})) {
        skipReason_ = "initdb failed";
        return;
    }
    // Chosen once and kept, so connection texts handed out earlier still fit after a stop() and
    // start().
    port_ = freeLoopbackPort();
    if (!start()) skipReason_ = "the PostgreSQL server did not start";
}

PostgresServer::~PostgresServer() {
    stop();
}

// Runs the command to its end with its output appended to commands.log. True means it exited by
// itself with code 0; a failed fork, a signal or another code gives false.
bool PostgresServer::run(std::vector<std::string> command) {
    if (geteuid() == 0) command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    std::string log = (folder_ / "commands.log").string();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& part : command)
            argv.push_back(part.data());
        argv.push_back(nullptr);
        FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves without the exit handlers and stream
        // flushing that belong to the parent, and 127 makes run() return false.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PostgresServer::start() {
    // -w waits until the server is ready, so true means it can be connected to. -k puts its Unix
    // socket in the temporary folder, and fsync=off trades crash safety for speed.
    running_ = run({binaries_ + "/pg_ctl", "-D", (folder_ / "data").string(), "-l",
                    (folder_ / "server.log").string(), "-w", "-o",
                    "-k " + folder_.path().string() + " -p " + std::to_string(port_) +
                        " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=60",
                    "start"});
    return running_;
}

bool PostgresServer::stop() {
    // Makes the destructor harmless after a failed construction or an earlier stop().
    if (!running_) return true;
    // "fast" disconnects clients instead of waiting for them to leave. If stopping fails, running_
    // stays true and a later call tries again.
    running_ = !run({binaries_ + "/pg_ctl", "-D", (folder_ / "data").string(), "-m", "fast", "-w", "stop"});
    return !running_;
}

std::string PostgresServer::connection(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database + " user=postgres";
}

std::string PostgresServer::createDatabase() {
    // The counter only goes up, giving catalogue1, catalogue2 and so on, so a name is not reused
    // within one server.
    std::string name = "catalogue" + std::to_string(++databases_);
    auto admin = openPostgres(connection(), std::chrono::seconds(10));
    admin->execute("CREATE DATABASE " + name);
    return name;
}

} // namespace backend::test
