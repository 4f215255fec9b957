/*
 * Copies the typed arrays of a parsed glTF model out into plain vectors. A read looks up the
 * accessor by number, checks its element type, has the byte range of its elements checked in one
 * go, and then copies element by element along the stride. A fault found on the way leaves through
 * fail() as an exception. The model is held by reference and must outlive the reader.
 */
#include "engine/render/gltf_accessors.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine::gltf {

// Importers call this for their own faults too, so messages share one form, e.g. "glTF model car:
// node 7 does not exist".
void Accessors::fail(const std::string& what) const {
    throw std::runtime_error("glTF model " + name_ + ": " + what);
}

const tinygltf::Accessor& Accessors::get(int index, const char* what) const {
    if (index < 0 || index >= int(model_.accessors.size()))
        fail(std::string(what) + " accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = model_.accessors[std::size_t(index)];
    // A sparse accessor keeps part of its values in a separate list of replacements; reading the
    // buffer view alone would give wrong numbers without notice.
    if (a.sparse.isSparse)
        fail(std::string(what) + " accessor " + std::to_string(index) + " is sparse (not supported)");
    return a;
}

// Follows accessor to buffer view to buffer, checking each link, and returns the address of
// element 0. Element i starts i * stride further on, and callers may read elementSize bytes there
// for each i below a.count.
const unsigned char* Accessors::locate(const tinygltf::Accessor& a, int index, std::size_t elementSize,
                                       const char* what, std::size_t& stride) const {
    const std::string label = std::string(what) + " accessor " + std::to_string(index);
    if (a.bufferView < 0 || a.bufferView >= int(model_.bufferViews.size()))
        fail(label + " has no buffer view");
    const tinygltf::BufferView& view = model_.bufferViews[std::size_t(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= int(model_.buffers.size()))
        fail(label + " points at a missing buffer");
    const tinygltf::Buffer& buffer = model_.buffers[std::size_t(view.buffer)];
    const std::size_t size = buffer.data.size();
    // Written as a subtraction because byteOffset + byteLength could wrap around and pass; the
    // first test keeps the subtraction from going below zero.
    if (view.byteOffset > size || view.byteLength > size - view.byteOffset)
        fail(label + "'s buffer view runs past the end of its buffer");
    stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize || stride > 255) fail(label + " has a stride that does not fit its elements");
    // Each test keeps the sums below the buffer's size, so nothing overflows.
    if (a.count > view.byteLength || a.byteOffset > view.byteLength)
        fail(label + " runs past the end of its buffer");
    // The last element needs no padding after it: 4 elements of 12 bytes at stride 16 take 3 * 16
    // + 12 = 60 bytes, not 64. The empty case is apart because count - 1 would wrap.
    const std::size_t needed = a.count == 0 ? 0 : (a.count - 1) * stride + elementSize;
    if (needed > view.byteLength - a.byteOffset) fail(label + " runs past the end of its buffer");
    return buffer.data.data() + view.byteOffset + a.byteOffset;
}

// The elements lie end to end in the result, element i from i * components on; a 4x4 matrix has 16
// components.
std::vector<float> Accessors::floats(int index, int components, const char* what) const {
    const tinygltf::Accessor& a = get(index, what);
    const std::string label = std::string(what) + " accessor " + std::to_string(index);
    if (tinygltf::GetNumComponentsInType(std::uint32_t(a.type)) != components)
        fail(label + " has the wrong element type");
    const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
    if (size <= 0) fail(label + " has an unknown component type");
    std::size_t stride = 0;
    const unsigned char* base = locate(a, index, std::size_t(size) * std::size_t(components), what, stride);
    std::vector<float> out(a.count * std::size_t(components));
    for (std::size_t i = 0; i < a.count; ++i) {
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = base + i * stride + std::size_t(c * size);
            float v = 0.0f;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Copied as bytes because p need not be aligned for a float.
                std::memcpy(&v, p, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                // The full range maps to 1: a byte of 51 becomes 0.2.
                v = float(*p) / 255.0f;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                v = float(s) / 65535.0f;
                break;
            }
            default:
                fail(label + " has an unsupported component type");
            }
            // NaN and infinity can come only from float data; stopping them here spares callers
            // the test on positions, weights and key times.
            if (!std::isfinite(v)) fail(label + " holds a value that is not a finite number");
            out[i * std::size_t(components) + std::size_t(c)] = v;
        }
    }
    return out;
}

// Widens 1-, 2- or 4-byte scalars to 32 bits. Values are not compared with a vertex count here;
// that is up to the caller.
std::vector<std::uint32_t> Accessors::integers(int index, const char* what) const {
    const tinygltf::Accessor& a = get(index, what);
    const std::string label = std::string(what) + " accessor " + std::to_string(index);
    const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
    if (a.type != TINYGLTF_TYPE_SCALAR || (size != 1 && size != 2 && size != 4) ||
        a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        fail(label + " is not a list of unsigned integers");
    std::size_t stride = 0;
    const unsigned char* base = locate(a, index, std::size_t(size), what, stride);
    std::vector<std::uint32_t> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = base + i * stride;
        if (size == 1) out[i] = *p;
        if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            out[i] = s;
        }
        if (size == 4) std::memcpy(&out[i], p, 4);
    }
    return out;
}

// The numbers stay as stored, where floats() would scale the same component types to 0..1.
std::vector<glm::u16vec4> Accessors::joints(int index, const char* what) const {
    const tinygltf::Accessor& a = get(index, what);
    const std::string label = std::string(what) + " accessor " + std::to_string(index);
    const bool bytes = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    if (a.type != TINYGLTF_TYPE_VEC4 || (!bytes && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
        fail(label + " is not a VEC4 of unsigned bytes or shorts");
    const std::size_t size = bytes ? 1 : 2;
    std::size_t stride = 0;
    const unsigned char* base = locate(a, index, size * 4, what, stride);
    std::vector<glm::u16vec4> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < 4; ++c) {
            const unsigned char* p = base + i * stride + std::size_t(c) * size;
            std::uint16_t v = *p;
            if (!bytes) std::memcpy(&v, p, 2);
            out[i][c] = v;
        }
    return out;
}

} // namespace engine::gltf
