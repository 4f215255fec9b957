/*
 * Makes a uniquely named folder with mkdtemp and removes its whole tree on destruction.
 */
#include "tests/support/temp_folder.h"

#include "tests/support/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace vestro::testing {

TempFolder::TempFolder(std::string_view prefix) {
    std::string name = "vestro-";
    // A slash would name a parent folder that does not exist, and mkdtemp would fail.
    for (char c : prefix) name += (c == '/' ? '_' : c);
    name += "-XXXXXX";
    // mkdtemp replaces the X's in place, so this string afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports failures without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::filesystem::path& relative, std::string_view bytes) const {
    auto file = path_ / relative;
    writeFile(file, bytes);
    return file;
}

} // namespace vestro::testing
