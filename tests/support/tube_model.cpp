/*
 * Generates a skinned, animated tube as a glTF 2.0 document, either JSON with its data embedded as
 * base64 or binary GLB. Both forms go through build, which computes the geometry, skin and
 * animations and appends each array to a Buffer; the document refers to those arrays by the
 * accessor indices that add returns. The callers fill in "buffers" afterwards, because the byte
 * length is final only then and each form stores the bytes differently.
 */
#include "tests/support/tube_model.h"

#include <cmath>
#include <cstring>

namespace vestro::testing {
namespace {

// Collects all binary data in one run of bytes. Each add appends one view and one accessor, so the
// two lists stay in step.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    nlohmann::json views = nlohmann::json::array(), accessors = nlohmann::json::array();

    // Appends values as one accessor of `type` ("VEC3" …) and returns its index.
    template <class T>
    int add(const std::vector<T>& values, int componentType, const char* type, std::size_t count,
            nlohmann::json extra = nlohmann::json::object()) {
        // Float data must start at a multiple of 4. Padding comes before the offset is taken, so
        // it belongs to no view.
        while (bytes.size() % 4)
            bytes.push_back(0);
        const std::size_t offset = bytes.size(), length = values.size() * sizeof(T);
        bytes.resize(offset + length);
        std::memcpy(bytes.data() + offset, values.data(), length);
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}});
        nlohmann::json a = {{"bufferView", views.size() - 1},
                            {"componentType", componentType},
                            {"count", count},
                            {"type", type}};
        // Adds optional keys such as "min" and "max", which glTF requires for positions and
        // animation times.
        a.update(extra);
        accessors.push_back(a);
        return int(accessors.size() - 1);
    }
};

const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' for missing bytes.
// The single byte 0x4D gives digits 19 and 16, so "TQ==".
std::string base64(const std::vector<std::uint8_t>& data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(data[i]) << 16) |
                                (i + 1 < data.size() ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                (i + 2 < data.size() ? data[i + 2] : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

nlohmann::json build(const TubeOptions& o, Buffer& b) {
    // Two joints with 4 rings each give 9 rings, the last one closing the top. joints,
    // ringsPerJoint and sides must be at least 1, as they end up in divisors.
    const int rings = o.joints * o.ringsPerJoint + 1;
    const float segment = o.height / float(o.joints);
    const float pi = 3.14159265f;
    std::vector<float> positions, normals, uvs, weights;
    std::vector<std::uint16_t> joints;
    for (int r = 0; r < rings; ++r) {
        const float y = o.height * float(r) / float(rings - 1);
        // Each ring follows the bone it sits on, blending into the next one over the bone's upper half.
        const float along = y / segment;
        // The top ring has along equal to joints, one past the last bone, hence the min.
        const int bone = std::min(int(along), o.joints - 1);
        // With 3 joints, along = 1.75 gives bone 1 and blend 0.75 * 2 - 1 = 0.5; up to 1.5 the
        // blend is 0. The last bone has no successor, so the final factor makes its blend 0.
        const float blend =
            std::clamp((along - float(bone)) * 2.0f - 1.0f, 0.0f, 1.0f) * (bone + 1 < o.joints);
        // One vertex more than sides: the seam is stored twice, with u = 0 and u = 1, so the
        // texture does not run backwards across the last face.
        for (int s = 0; s <= o.sides; ++s) {
            const float a = 2 * pi * float(s) / float(o.sides);
            positions.insert(positions.end(), {o.radius * std::cos(a), y, o.radius * std::sin(a)});
            normals.insert(normals.end(), {std::cos(a), 0, std::sin(a)});
            uvs.insert(uvs.end(), {float(s) / float(o.sides), 1.0f - float(r) / float(rings - 1)});
            joints.insert(joints.end(),
                          {std::uint16_t(bone), std::uint16_t(std::min(bone + 1, o.joints - 1)), 0, 0});
            // The two weights add up to 1. On the last bone both joint entries name the same bone,
            // and the second weighs 0.
            weights.insert(weights.end(), {1.0f - blend, blend, 0, 0});
        }
    }
    std::vector<std::uint32_t> indices;
    const int row = o.sides + 1;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < o.sides; ++s) {
            // c lies directly above a. With 8 sides a row has 9 vertices, so r = 1, s = 2 gives a
            // = 11 and c = 20.
            const std::uint32_t a = std::uint32_t(r * row + s), c = a + std::uint32_t(row);
            // Counter-clockwise seen from outside (glTF's front faces).
            indices.insert(indices.end(), {a, c, a + 1, a + 1, c, c + 1});
        }
    const std::size_t n = positions.size() / 3;
    // The component type must match the vector's element type: 5126 for float, 5123 for uint16,
    // 5125 for uint32.
    const int pos = b.add(positions, 5126, "VEC3", n,
                          {{"min", {-o.radius, 0, -o.radius}}, {"max", {o.radius, o.height, o.radius}}});
    const int nor = b.add(normals, 5126, "VEC3", n);
    const int uv = b.add(uvs, 5126, "VEC2", n);
    const int jnt = b.add(joints, 5123, "VEC4", n);
    const int wgt = b.add(weights, 5126, "VEC4", n);
    const int idx = b.add(indices, 5125, "SCALAR", indices.size());
    // Column-major matrices: elements 0, 5, 10 and 15 are the diagonal and 13 is the y
    // translation. Joint j rests at height segment * j, so its inverse moves down by that much.
    std::vector<float> inverseBind;
    for (int j = 0; j < o.joints; ++j)
        for (int k = 0; k < 16; ++k)
            inverseBind.push_back(k == 13 ? -segment * float(j) : (k % 5 == 0 ? 1.0f : 0.0f));
    // The NaN travels in the binary data, as JSON has no number for it.
    if (o.nanInBindPose) inverseBind[0] = std::nanf("");
    const int ibm = b.add(inverseBind, 5126, "MAT4", std::size_t(o.joints));

    // Node order is fixed: 0 is the mesh, 1 the armature, 2 + j joint j. The skin, the children
    // and the animation channels rely on it.
    nlohmann::json nodes = nlohmann::json::array();
    nodes.push_back({{"name", "Tube"}, {"mesh", 0}, {"skin", 0}});
    nodes.push_back({{"name", "Armature"}, {"children", {2}}});
    nlohmann::json skinJoints = nlohmann::json::array();
    for (int j = 0; j < o.joints; ++j) {
        nlohmann::json bone = {{"name", "Bone" + std::to_string(j)}};
        // Relative to the parent joint, so one segment each, while the inverse bind matrices hold
        // the summed height.
        if (j > 0) bone["translation"] = {0, segment, 0};
        if (j + 1 < o.joints) bone["children"] = {3 + j};
        nodes.push_back(bone);
        skinJoints.push_back(2 + j);
    }

    // Bend: all bones about z (linear); Hop: the first bone's translation (step).
    const float half = o.bendDegrees * pi / 360.0f;
    const int bendTimes = b.add(std::vector<float>{0, 1, 2}, 5126, "SCALAR", 3, {{"min", {0}}, {"max", {2}}});
    // Quaternions in x, y, z, w order, which take half the angle: 90 degrees gives sin and cos of
    // 45. Each bone turns relative to its parent, so 3 joints at 30 degrees turn the last one by
    // 90.
    const int bendValues = b.add(
        std::vector<float>{0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half), 0, 0, 0, 1}, 5126, "VEC4", 3);
    const int hopTimes =
        b.add(std::vector<float>{0, 0.5f, 1}, 5126, "SCALAR", 3, {{"min", {0}}, {"max", {1}}});
    // With STEP the bone jumps up by 0.5 at 0.5 s and back at 1 s, with nothing in between.
    const int hopValues = b.add(std::vector<float>{0, 0, 0, 0, 0.5f, 0, 0, 0, 0}, 5126, "VEC3", 3);
    nlohmann::json bendChannels = nlohmann::json::array();
    for (int j = 0; j < o.joints; ++j)
        bendChannels.push_back({{"sampler", 0}, {"target", {{"node", 2 + j}, {"path", "rotation"}}}});

    using Json = nlohmann::json;
    Json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "vestro tests"}};
    doc["scene"] = 0;
    doc["scenes"] = Json::array({Json{{"nodes", {0, 1}}}});
    doc["nodes"] = nodes;
    Json attributes = {
        {"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", uv}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}};
    Json primitive = {{"attributes", attributes}, {"indices", idx}, {"material", 0}};
    doc["meshes"] = Json::array({Json{{"name", "Tube"}, {"primitives", Json::array({primitive})}}});
    Json pbr = {{"baseColorFactor", {o.color[0], o.color[1], o.color[2], o.color[3]}}};
    doc["materials"] = Json::array({Json{{"name", "Skin"}, {"pbrMetallicRoughness", pbr}}});
    doc["skins"] = Json::array({Json{{"name", "Rig"}, {"joints", skinJoints}, {"inverseBindMatrices", ibm}}});
    // Sampler indices count within their own animation, so with one sampler each, all channels use
    // 0.
    auto sampler = [](int input, int output, const char* interpolation) {
        return Json::array({Json{{"input", input}, {"output", output}, {"interpolation", interpolation}}});
    };
    Json hopChannel = {{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}};
    doc["animations"] = Json::array({Json{{"name", "Bend"},
                                          {"samplers", sampler(bendTimes, bendValues, "LINEAR")},
                                          {"channels", bendChannels}},
                                     Json{{"name", "Hop"},
                                          {"samplers", sampler(hopTimes, hopValues, "STEP")},
                                          {"channels", Json::array({hopChannel})}}});
    doc["bufferViews"] = b.views;
    doc["accessors"] = b.accessors;
    return doc;
}

} // namespace

nlohmann::json tubeGltf(const TubeOptions& options) {
    Buffer b;
    nlohmann::json doc = build(options, b);
    doc["buffers"] = {
        {{"byteLength", b.bytes.size()}, {"uri", "data:application/octet-stream;base64," + base64(b.bytes)}}};
    return doc;
}

std::vector<std::uint8_t> tubeGlb(const TubeOptions& options) {
    Buffer b;
    nlohmann::json doc = build(options, b);
    // GLB chunks must be multiples of 4 long: zeros fill the binary one, spaces the JSON, where
    // they mean nothing. This padding precedes byteLength, which therefore includes it.
    while (b.bytes.size() % 4)
        b.bytes.push_back(0);
    doc["buffers"] = {{{"byteLength", b.bytes.size()}}};
    std::string text = doc.dump();
    while (text.size() % 4)
        text += ' ';
    std::vector<std::uint8_t> out;
    // Shifting writes little-endian on any host, so 0x46546C67 comes out as 67 6C 54 46, the
    // letters "glTF".
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    u32(0x46546C67); // "glTF"
    u32(2);
    // The total counts the 12-byte header and 8 bytes before each chunk: 400 bytes of text and
    // 1000 of data give 1428.
    u32(std::uint32_t(12 + 8 + text.size() + 8 + b.bytes.size()));
    u32(std::uint32_t(text.size()));
    u32(0x4E4F534A); // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    u32(std::uint32_t(b.bytes.size()));
    u32(0x004E4942); // "BIN"
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return out;
}

} // namespace vestro::testing
