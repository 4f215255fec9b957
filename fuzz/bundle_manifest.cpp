// Content bundles whose manifest is any bytes: packed with a small asset beside it and loaded.
// Loading either gives a bundle or an error text; it never throws.

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "fuzz_folder.h"
#include "fuzz_types.h"

#include <cstddef>
#include <cstdint>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Runtime& rt = []() -> engine::Runtime& {
        static engine::Runtime runtime;
        fuzzing::registerTypes(runtime.types());
        return runtime;
    }();
    fuzzing::clearScratch();
    fs::path source = fuzzing::scratchFolder() / "source";
    fs::create_directories(source / "textures");
    fuzzing::writeBytes(source / "manifest.json", data, size);
    fuzzing::writeBytes(source / "textures" / "a.txt", "asset", 5);
    fs::path archive = fuzzing::scratchFolder() / "bundle.zip";
    std::string error;
    if (!engine::bundle::pack(source.string(), archive.string(), error)) return 0;
    auto bundle = engine::ContentBundle::load(rt, archive.string(), error);
    if (bundle) {
        for (const auto& name : bundle->templateNames())
            bundle->templateNamed(name);
        bundle->release();
    }
    return 0;
}
