#pragma once
// A generated skinned model for tests and benchmarks: a tube standing on the origin, bent by a
// chain of joints ("Bone0" at the bottom … "BoneN-1"), with a base-colour material and clips.
// The file's nodes: "Tube" (the skinned mesh) and "Armature" holding the bone chain.
//   clips: "Bend"  every bone turns about z, 0 → `bendDegrees` → 0 over 2 s (linear)
//          "Hop"   the first bone jumps 0.5 up at 0.5 s and back at 1 s (step)

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vestro::testing {

struct TubeOptions {
    int joints = 2;
    int ringsPerJoint = 4; ///< rings of vertices per bone
    int sides = 8;
    float height = 2.0f;
    float radius = 0.25f;
    float bendDegrees = 90.0f;
    float color[4] = {0.9f, 0.5f, 0.2f, 1.0f};
    bool nanInBindPose = false; ///< a broken file: the first inverse bind matrix holds a NaN
};

/// The model as glTF JSON, its buffer embedded (base64).
nlohmann::json tubeGltf(const TubeOptions& options = {});
/// The same as a .glb (binary buffer, no base64).
std::vector<std::uint8_t> tubeGlb(const TubeOptions& options = {});
/// Triangles of such a tube.
inline int tubeTriangles(const TubeOptions& o) {
    return o.joints * o.ringsPerJoint * o.sides * 2;
}

} // namespace vestro::testing
