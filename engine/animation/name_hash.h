#pragma once
// Stable 32-bit hashes of state and parameter names.
// FNV-1a over the UTF-8 bytes (offset basis 2166136261, prime 16777619), read as a signed
// 32-bit integer so that it fits the integer fields content stores hashes in. Hashes are the
// same on every platform and build, so they may be saved in scene files and bundles.

#include <cstdint>
#include <string_view>

namespace engine {

/// FNV-1a 32-bit hash of the name, as a signed 32-bit integer ("Base Layer.idle", "idle", "hit").
constexpr std::int32_t hashOf(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

} // namespace engine
