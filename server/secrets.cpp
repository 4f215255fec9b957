/*
 * Tries the environment first and a file second, throwing SecretError as soon as the named file
 * fails a check.
 */
#include "server/secrets.h"

#include "server/path_guard.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace backend {

std::optional<std::string> readSecret(const char* envName, const std::filesystem::path& file) {
    if (const char* value = std::getenv(envName); value && *value) return std::string(value);
    if (file.empty()) return std::nullopt;

    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw SecretError("secret file " + file.string() + " (for " + envName +
                          ") does not exist or is not a file");
    // The mask 077 covers every group and other bit: 0640 & 077 leaves 040 and is refused, while
    // 0600 and 0400 leave 0 and pass.
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        throw SecretError("secret file " + file.string() + " has mode " + mode +
                          ": group or others may access it; run chmod 600 on it");
    }
    auto content = readWholeFile(file);
    if (!content) throw SecretError("secret file " + file.string() + " cannot be read");
    // A text file usually ends in a newline, which would otherwise become part of the secret.
    // Leading white space is kept.
    while (!content->empty() && (content->back() == '\n' || content->back() == '\r' ||
                                 content->back() == ' ' || content->back() == '\t'))
        content->pop_back();
    if (content->empty()) throw SecretError("secret file " + file.string() + " is empty");
    return content;
}

} // namespace backend
