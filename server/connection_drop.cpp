#include "server/connection_drop.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace backend {
namespace {

bool sameEndpoint(const sockaddr_storage& address, const std::string& host, int port) {
    char text[INET6_ADDRSTRLEN] = {};
    int actualPort = -1;
    if (address.ss_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        actualPort = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        actualPort = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    return actualPort == port && host == text;
}

} // namespace

// cpp-httplib hands handlers no socket, and it writes the status line before any content
// provider runs, so a connection dropped "without an answer" has to be found by its addresses.
// Both ends of a live TCP connection identify exactly one socket, so this never touches
// another client's connection; shutdown (not close) leaves the descriptor to the server.
bool dropConnection(const httplib::Request& req, const std::string& peerAddress) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return false;
    bool dropped = false;
    while (dirent* entry = readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(fds)) continue;
        struct stat info {};
        if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
            continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
        if (sameEndpoint(local, req.local_addr, req.local_port) &&
            sameEndpoint(peer, peerAddress, req.remote_port)) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    closedir(fds);
    return dropped;
}

} // namespace backend
