// Scene-file documents of any shape (the templates a bundle carries are in this form): each either
// builds a scene or is refused with SceneLoadError, never anything else. Bytes that are not JSON
// stop at the parse before the builder; the bundle_manifest target covers that step.

#include "engine/core/scene_file.h"
#include "fuzz_types.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Runtime& rt = []() -> engine::Runtime& {
        static engine::Runtime runtime;
        fuzzing::registerTypes(runtime.types());
        return runtime;
    }();
    auto doc = engine::Json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    try {
        auto scene = engine::SceneFile::fromJson(rt, doc, "fuzz.scene.json");
    } catch (const engine::SceneLoadError&) {
    }
    return 0;
}
