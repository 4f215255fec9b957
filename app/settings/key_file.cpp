/*
 * Reads a key only after the file's kind and mode have passed. Each failure sets error, which is
 * not cleared on success, so callers pass it in empty.
 */
#include "app/settings/key_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vestro {

std::string readKeyFile(const std::filesystem::path& file, const std::string& settingName,
                        std::string& error) {
    std::string where = "key file " + file.string() + " (" + settingName + ")";
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        error = where + " does not exist";
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = where + " is not a file";
        return {};
    }
    // 077 picks out the group and other bits: 0640 leaves 040 and is refused, 0600 and 0400 leave
    // nothing.
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        error = where + " has mode " + mode + ": group or others may read it; run chmod 600 " + file.string();
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = where + " cannot be read";
        return {};
    }
    std::string key{std::istreambuf_iterator<char>(in), {}};
    // Only the end is trimmed, since editors tend to add a line break; blanks before or inside the
    // key stay part of it.
    while (!key.empty() &&
           (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    if (key.empty()) error = where + " is empty";
    return key;
}

} // namespace vestro
