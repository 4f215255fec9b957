// Content bundle archives: listing and unpacking a zip file of any bytes. Whatever the archive says,
// nothing may be written outside the folder it unpacks into, and no link may be made.

#include "engine/bundle/bundle_archive.h"
#include "fuzz_folder.h"

#include <cstddef>
#include <cstdint>

namespace fs = std::filesystem;

namespace {

// Exactly the one entry expected, or the archive wrote where it must not.
void expectOnly(const fs::path& folder, const fs::path& name) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != name) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::clearScratch();
    // The unpack folder sits two levels down, so that an entry climbing out of it is seen.
    const fs::path& root = fuzzing::scratchFolder();
    fs::path folder = root / "a" / "b";
    fs::create_directories(folder / "unpacked");
    fs::path archive = folder / "bundle.zip";
    fuzzing::writeBytes(archive, data, size);

    engine::BundleLimits limits;
    limits.maxUnpackedBytes = 8 << 20;
    limits.maxEntries = 200;
    std::string error;
    engine::bundle::listEntries(archive.string(), limits, error);
    error.clear();
    engine::bundle::unpack(archive.string(), (folder / "unpacked").string(), limits, error);

    expectOnly(root, "a");
    expectOnly(root / "a", "b");
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "unpacked" && entry.path().filename() != "bundle.zip")
            __builtin_trap();
    for (const auto& entry : fs::recursive_directory_iterator(folder / "unpacked"))
        if (entry.is_symlink()) __builtin_trap();
    return 0;
}
