#pragma once
// Checked reads of a glTF file's accessors (glTF import internal). Every read stays inside the
// accessor's buffer view and buffer, or throws std::runtime_error naming the model and the fault.

#include <tiny_gltf.h>

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gltf {

class Accessors {
  public:
    Accessors(const tinygltf::Model& model, std::string name) : model_(model), name_(std::move(name)) {}

    [[noreturn]] void fail(const std::string& what) const;

    /// `components` floats per element (normalised integers scaled to 0..1); non-finite values fail.
    std::vector<float> floats(int accessor, int components, const char* what) const;
    /// Scalar unsigned integers (indices).
    std::vector<std::uint32_t> integers(int accessor, const char* what) const;
    /// VEC4 of unsigned bytes or shorts (joint indices).
    std::vector<glm::u16vec4> joints(int accessor, const char* what) const;
    /// Element count of an accessor (checked to exist).
    std::size_t count(int accessor, const char* what) const { return get(accessor, what).count; }

    const tinygltf::Model& model() const { return model_; }
    const std::string& name() const { return name_; }

  private:
    const tinygltf::Accessor& get(int index, const char* what) const;
    // Start and stride of the elements, checked against the view's and the buffer's length.
    const unsigned char* locate(const tinygltf::Accessor& a, int index, std::size_t elementSize,
                                const char* what, std::size_t& stride) const;

    const tinygltf::Model& model_;
    std::string name_;
};

} // namespace engine::gltf
