/*
 * Keeps one temporary folder per process: the first scratchFolder call makes it, clearScratch
 * empties it but leaves the folder itself, and a static object's destructor removes it at normal
 * exit.
 */
#include "fuzz_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fuzzing {
namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vestro-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable buffer and
        // afterwards holds the real path.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::filesystem::path& scratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

void clearScratch() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void writeBytes(const std::filesystem::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open leaves the stream failed, so this test covers it too.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace fuzzing
