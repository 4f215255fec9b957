#pragma once
// Shared pieces of the renderer tests: one headless context per test process, small textures,
// pixel probes and golden-image comparison.
//
// Goldens live in tests/engine/render/golden/<name>.png. Run the tests with VESTRO_UPDATE_GOLDENS=1 to
// write them afresh (then look at them before committing); otherwise a frame must match its golden
// within the per-channel tolerance.

#include "engine/image/texture.h"
#include "engine/render/gpu_context.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::test {

/// A headless context kept for the life of the test process.
GpuContext& headlessContext(glm::ivec2 size);

/// A texture of `size` cells of `cell` pixels alternating between colours a and b (bottom-left is a).
TexturePtr checkerTexture(int cells, int cell, glm::u8vec4 a, glm::u8vec4 b);
/// A texture of one colour.
TexturePtr solidTexture(int width, int height, glm::u8vec4 color);

/// RGB of pixel (x, y), y from the bottom.
glm::ivec3 rgbAt(const Texture2D& t, int x, int y);
/// Succeeds if every channel is within `tolerance` of the expected colour (the failure shows both).
::testing::AssertionResult near(glm::ivec3 actual, glm::ivec3 expected, int tolerance = 3);
/// Pixels whose colour is within `tolerance` of `color`.
int countNear(const Texture2D& t, glm::ivec3 color, int tolerance = 3);

/// Compares an RGB24 frame with golden `name`; returns an empty string on a match, else what differs.
/// A mismatching frame is written next to the test binary as <name>.actual.png for review.
std::string compareWithGolden(const Texture2D& frame, const std::string& name, int tolerance = 6);

/// Base64 of bytes, for data URIs in hand-written glTF files.
std::string base64(const std::vector<std::uint8_t>& data);

/// Writes an RGB24/RGBA32 texture as PNG (rows flipped to top-down). Returns false on failure.
bool writePng(const Texture2D& t, const std::string& path);

} // namespace engine::test
