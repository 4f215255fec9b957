/*
 * Turns each renderer component into plain entries of the frame's DrawList: meshes, joints,
 * sprites or texts. Each entry carries its layer bit and its placement in the world, so drawing
 * can work from the list. A component with nothing to show adds nothing.
 */
#include "engine/render/renderer_components.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/gltf_loader.h"

#include <algorithm>

namespace engine {

Material& RendererComponent::material() {
    // The copy is made once, so later changes to the shared material no longer reach this
    // renderer. Without a shared material it starts from a default one.
    if (!ownMaterial_)
        ownMaterial_ = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    return *ownMaterial_;
}

namespace {

// World matrices of a skeleton's bones, each found once per draw: a bone's parent is usually the
// bone just before it, so a chain of n bones costs n products instead of n²/2.
class BoneWorlds {
  public:
    void clear() {
        keys_.clear();
        worlds_.clear();
    }
    glm::mat4 of(const Transform& t) {
        // Searching from the back finds a parent that was just added at the first step. Entries
        // are keyed by address and hold only while no transform moves.
        for (std::size_t k = keys_.size(); k-- > 0;)
            if (keys_[k] == &t) return worlds_[k];
        const Transform* p = t.parent();
        const glm::mat4 m = p ? of(*p) * t.localMatrix() : t.localMatrix();
        keys_.push_back(&t);
        worlds_.push_back(m);
        return m;
    }

  private:
    std::vector<const Transform*> keys_;
    std::vector<glm::mat4> worlds_;
};

} // namespace

std::uint32_t RendererComponent::layerMask() const {
    // Shifting by a negative count or by 32 and more is undefined, so layer -1 uses bit 0 and
    // layer 40 uses bit 31.
    return 1u << std::clamp(object().layer(), 0, 31);
}

void MeshRenderer::draw(DrawList& list) const {
    if (!mesh) return;
    list.meshes.push_back({mesh, drawnMaterial(), transform().localToWorldMatrix(), layerMask()});
}

void SkinnedMeshRenderer::draw(DrawList& list) const {
    if (!mesh) return;
    // Without one bone per bind pose the mesh cannot be bent, so it is drawn rigidly at this
    // object's transform.
    if (bones.empty() || !mesh->isSkinned() || mesh->bindPoses.size() != bones.size()) {
        MeshRenderer::draw(list);
        return;
    }
    if (int(bones.size()) > kMaxSkinJoints) {
        if (!warnedJoints_)
            Log::write("SkinnedMeshRenderer on '" + object().path() + "': " + std::to_string(bones.size()) +
                       " bones, more than the " + std::to_string(kMaxSkinJoints) + " a skin may have; not drawn");
        warnedJoints_ = true;
        return;
    }
    // The joint matrices already lead to world space, so the model matrix stays identity.
    MeshDraw d{mesh, drawnMaterial(), glm::mat4(1.0f), layerMask()};
    // All skins share one joint array: if it holds 40 matrices, this mesh starts at 40.
    d.firstJoint = int(list.joints.size());
    d.jointCount = int(bones.size());
    // A bone that is gone leaves its vertices where this object is.
    static BoneWorlds worlds; // drawing happens on the main thread only
    // Transforms may have moved since the last draw; clearing keeps the allocated capacity.
    worlds.clear();
    const glm::mat4 fallback = worlds.of(transform());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const SceneObject* bone = bones[i].get();
        list.joints.push_back(bone ? worlds.of(bone->transform()) * mesh->bindPoses[i] : fallback);
    }
    // Transparent meshes sort by this point: where the object is.
    d.sortPosition = glm::vec3(fallback[3]);
    list.meshes.push_back(std::move(d));
}

void SpriteRenderer::draw(DrawList& list) const {
    if (!sprite || !sprite->texture) return;
    SpriteDraw d;
    d.texture = sprite->texture;
    d.uvRect = sprite->uvRect();
    // 200 pixels at 100 per unit make 2 world units. The lower bound avoids division by zero.
    d.size = sprite->rect.size() / std::max(pixelsPerUnit, 1e-6f);
    d.pivot = sprite->pivot;
    d.color = color;
    d.model = transform().localToWorldMatrix();
    d.layer = layerMask();
    list.sprites.push_back(std::move(d));
}

void TextMesh::draw(DrawList& list) const {
    if (text.empty()) return;
    TextMeshDraw d;
    d.text = text;
    d.style = fontStyle == TextFontStyle::Bold ? FontStyle::Bold : FontStyle::Regular;
    d.characterSize = characterSize;
    // The fractions are sorted into thirds by thresholds: 0 gives left or top, 0.5 the middle, 1
    // right or bottom.
    const float x = anchorX(anchor), fromTop = anchorFromTop(anchor);
    d.align = x < 0.25f   ? HorizontalAlign::Left
              : x > 0.75f ? HorizontalAlign::Right
                          : HorizontalAlign::Center;
    d.anchor = fromTop < 0.25f   ? VerticalAlign::Top
               : fromTop > 0.75f ? VerticalAlign::Bottom
                                 : VerticalAlign::Middle;
    d.color = color;
    d.model = transform().localToWorldMatrix();
    d.layer = layerMask();
    list.textMeshes.push_back(std::move(d));
}

} // namespace engine
