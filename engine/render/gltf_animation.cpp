/*
 * Converts the animations of a parsed glTF model into clips for the already built scene. Each
 * channel is checked, its node is translated to the scene's numbering, and its sampler becomes a
 * track of key times and mirrored values. Channels that the scene cannot use are skipped with a
 * warning, while broken ones throw. The scene's nodes need their final names and parents
 * beforehand, because tracks find their targets by path.
 */
#include "engine/render/gltf_animation.h"

#include <algorithm>
#include <cmath>

namespace engine::gltf {
namespace {

Interpolation interpolationOf(const std::string& name) {
    // Names other than these two count as linear, which is also glTF's default.
    if (name == "STEP") return Interpolation::Step;
    if (name == "CUBICSPLINE") return Interpolation::CubicSpline;
    return Interpolation::Linear;
}

// Mirrors a value in x the way the node poses are: translations negate x, rotations y and z.
glm::vec4 mirrored(TransformChannel channel, glm::vec4 v) {
    // Scales stay as they are: a size along an axis is the same in the mirror.
    if (channel == TransformChannel::Translation) return {-v.x, v.y, v.z, 0};
    if (channel == TransformChannel::Rotation) return {v.x, -v.y, -v.z, v.w};
    return v;
}

// Reads one sampler as a track; the caller still has to set its path. At least one key is
// guaranteed on return, so times.back() is valid.
TransformTrack track(const Accessors& acc, const tinygltf::AnimationSampler& sampler,
                     TransformChannel channel, const std::string& label) {
    TransformTrack t;
    t.channel = channel;
    t.interpolation = interpolationOf(sampler.interpolation);
    t.times = acc.floats(sampler.input, 1, "animation time");
    if (t.times.empty()) acc.fail(label + " has no keys");
    // Equal neighbours pass, so two keys may share a time; only a step back fails.
    for (std::size_t i = 1; i < t.times.size(); ++i)
        if (t.times[i] < t.times[i - 1]) acc.fail(label + " has key times out of order");
    const int components = channel == TransformChannel::Rotation ? 4 : 3;
    const std::vector<float> v = acc.floats(sampler.output, components, "animation value");
    // A cubic spline stores three values per key: in-tangent, value and out-tangent. 5 rotation
    // keys thus need 5 * 3 * 4 = 60 floats.
    const std::size_t perKey = t.interpolation == Interpolation::CubicSpline ? 3 : 1;
    if (v.size() != t.times.size() * perKey * std::size_t(components))
        acc.fail(label + " has not as many values as its keys need");
    for (std::size_t i = 0; i < v.size(); i += std::size_t(components)) {
        // Tangents are mirrored like the values, which is right because the mirror only flips
        // signs.
        glm::vec4 value(v[i], v[i + 1], v[i + 2], components == 4 ? v[i + 3] : 0.0f);
        t.values.push_back(mirrored(channel, value));
    }
    return t;
}

} // namespace

std::vector<ClipPtr> readClips(const Accessors& acc, const std::vector<int>& nodeIndex, ModelScene& scene) {
    const tinygltf::Model& model = acc.model();
    std::vector<ClipPtr> clips;
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& anim = model.animations[a];
        auto clip = std::make_shared<AnimationClip>();
        clip->name = anim.name.empty() ? "Animation " + std::to_string(a) : anim.name;
        clip->loop = true;
        for (std::size_t c = 0; c < anim.channels.size(); ++c) {
            const tinygltf::AnimationChannel& ch = anim.channels[c];
            const std::string label = "animation " + clip->name + " channel " + std::to_string(c);
            const std::string& path = ch.target_path;
            if (path == "weights") {
                scene.warnings.push_back(label + " animates morph weights; ignored");
                continue;
            }
            if (path != "translation" && path != "rotation" && path != "scale")
                acc.fail(label + " animates an unknown property '" + path + "'");
            if (ch.sampler < 0 || ch.sampler >= int(anim.samplers.size()))
                acc.fail(label + " names a missing sampler");
            if (ch.target_node < 0 || ch.target_node >= int(nodeIndex.size()))
                acc.fail(label + " names a missing node");
            const int node = nodeIndex[std::size_t(ch.target_node)];
            if (node < 0) {
                scene.warnings.push_back(label + " animates a node outside the scene; ignored");
                continue;
            }
            const TransformChannel channel = path == "translation" ? TransformChannel::Translation
                                             : path == "rotation"  ? TransformChannel::Rotation
                                                                   : TransformChannel::Scale;
            TransformTrack t = track(acc, anim.samplers[std::size_t(ch.sampler)], channel, label);
            t.path = scene.pathOf(node);
            // The clip lasts until the latest final key of its tracks; tracks may end earlier.
            clip->length = std::max(clip->length, t.times.back());
            clip->tracks.push_back(std::move(t));
        }
        // Added even when its channels were all skipped, so clip numbers match the file's
        // animation numbers.
        clips.push_back(std::move(clip));
    }
    return clips;
}

} // namespace engine::gltf
