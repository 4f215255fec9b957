/*
 * Replaces a file by filling a uniquely named temporary in the target's folder, syncing it and
 * renaming it over the target. Both overloads of writeFileAtomically check the target first and
 * finish in commit; they differ in who fills the temporary. Failures travel as text, where an
 * empty string means success. The temporary's name carries the writer's process id, which
 * removeStaleTemporaries reads back to tell abandoned files from those still being written.
 */
#include "engine/core/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".tmp";

std::string failure(const std::string& path, const std::string& reason) {
    return "cannot write \"" + path + "\": " + reason;
}

// Must run straight after the failing call, because a later system call may overwrite errno.
std::string errnoText() {
    return std::strerror(errno);
}

// The process id keeps two processes apart and the atomic counter keeps threads and repeated
// writes apart: the first write of "save.json" in process 412 uses ".save.json.412.0.tmp".
fs::path temporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                   std::to_string(counter.fetch_add(1)) + std::string(kSuffix));
}

// write may take fewer bytes than offered: if 4 of 10 go out, the loop continues with the
// remaining 6. A signal that interrupts the call leads to a retry, and an empty span succeeds
// without writing.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// fsync of a file or folder by name; "" or the reason.
std::string syncPath(const fs::path& p, int flags) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errnoText();
    // The reason is read before close, which could change errno.
    std::string reason = ::fsync(fd) == 0 ? "" : errnoText();
    ::close(fd);
    return reason;
}

std::string checkTarget(const std::string& path) {
    if (path.empty()) return failure(path, "empty path");
    const fs::path target(path);
    std::error_code ec;
    // A bare name such as "a.txt" has an empty parent, meaning the current folder, so only a named
    // folder is checked.
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return failure(path, "the folder \"" + folder.string() + "\" does not exist");
    if (fs::is_directory(target, ec)) return failure(path, "it is a folder");
    return "";
}

// Syncs the finished temporary, renames it over the target and syncs the folder; the temporary is
// gone whatever happens.
std::string commit(const fs::path& temp, const std::string& path) {
    // The content has to reach the disk before the rename, or a power cut could leave the target's
    // name on incomplete data.
    std::string reason = syncPath(temp, O_RDONLY);
    std::error_code ec;
    if (reason.empty()) {
        fs::rename(temp, path, ec);
        if (ec) reason = ec.message();
    }
    if (!reason.empty()) {
        fs::remove(temp, ec);
        return failure(path, reason);
    }
    // The target is already replaced here, so a failure below means the new content is in place
    // but its rename may not survive a power cut.
    const fs::path folder = fs::path(path).parent_path();
    if (auto synced = syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
        !synced.empty())
        return failure(path, "the folder could not be synced: " + synced);
    return "";
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::string writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (auto bad = checkTarget(path); !bad.empty()) return bad;
    const fs::path temp = temporaryBeside(path);
    // O_EXCL makes an existing file of that name an error instead of overwriting it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failure(path, errnoText());
    struct stat st {};
    // Set before the rename, so the target doesn't appear with other permissions first. fchmod
    // isn't narrowed by the umask as the mode given to open is.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    bool written = writeAll(fd, bytes);
    std::string reason = written ? "" : errnoText();
    // close can report a write error that came late; an earlier reason from writeAll is kept.
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errnoText();
    }
    if (!written) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return failure(path, reason);
    }
    return commit(temp, path);
}

std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(const std::string& temporary)>& fill) {
    if (auto bad = checkTarget(path); !bad.empty()) return bad;
    const fs::path temp = temporaryBeside(path);
    std::string reason = fill(temp.string());
    std::error_code ec;
    if (reason.empty() && !fs::is_regular_file(temp, ec)) reason = "nothing was written";
    if (!reason.empty()) {
        fs::remove(temp, ec);
        return failure(path, reason);
    }
    return commit(temp, path);
}

bool isAtomicTemporaryName(const std::string& name) {
    // "." NAME "." PID "." N ".tmp"
    if (name.size() < 8 || name.front() != '.' || !name.ends_with(kSuffix)) return false;
    const std::string_view rest(name.data(), name.size() - kSuffix.size());
    const auto lastDot = rest.rfind('.');
    if (lastDot == std::string_view::npos || !allDigits(rest.substr(lastDot + 1))) return false;
    // For ".a.json.412.0.tmp", rest is ".a.json.412.0": lastDot is 11, pidDot is 7 and "412" lies
    // between. Searching from the end allows dots in the file's own name, and pidDot > 1 demands
    // that this name isn't empty.
    const auto pidDot = rest.rfind('.', lastDot - 1);
    return pidDot != std::string_view::npos && pidDot > 1 &&
           allDigits(rest.substr(pidDot + 1, lastDot - pidDot - 1));
}

int removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isAtomicTemporaryName(name) || !it->is_regular_file(ec)) continue;
        const std::string_view rest(name.data(), name.size() - kSuffix.size());
        const auto lastDot = rest.rfind('.');
        const auto pidDot = rest.rfind('.', lastDot - 1);
        const std::string_view digits = rest.substr(pidDot + 1, lastDot - pidDot - 1);
        long pid = 0;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc()) continue;
        // A writer still running (or a process that now has its number) may be in the middle of it.
        const bool running = pid == ::getpid() || pid <= 0 || pid > 4194304 ||
                             ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
        // Signal 0 sends nothing and only tests for the process. Only ESRCH proves it is gone; any
        // other error, such as a lack of permission, counts as running and the file stays.
        if (running) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

} // namespace engine
