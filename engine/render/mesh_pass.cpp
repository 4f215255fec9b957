/*
 * Draws the meshes of a DrawList for one camera at a time. uploadFrameJoints has to run first for
 * the same list: it fills the joint buffer and the per-mesh offsets that prepareCommands reads.
 * drawCameraMeshes then has prepareCommands turn the visible draws into MeshCommands, opaque
 * before see-through, and Submission issues their GL calls, leaving out state that has not
 * changed. The work lists live in GlResources and are cleared and refilled, so their memory is
 * reused.
 */
#include "engine/render/mesh_pass.h"

#include "engine/render/gltf_loader.h"
#include "engine/render/mesh_shaders.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A draw without a material counts as opaque, which agrees with the default material used for it.
// A Mask material is opaque too unless its colour alpha is below 1.
bool seeThrough(const MeshDraw& d) {
    return d.material && (d.material->color.a < 1.0f || d.material->alphaMode == AlphaMode::Blend);
}

// The scene's lights as the programs take them, or the default light when it has none.
struct Lights {
    // Only the first `count` entries are filled and sent to the programs.
    glm::vec4 vectors[shaders::kMaxLights];
    glm::vec4 colors[shaders::kMaxLights];
    int count = 0;
    glm::vec3 ambient;

    explicit Lights(const DrawList& list) : ambient(list.ambient) {
        for (const LightDraw& l : list.lights) {
            if (count == shaders::kMaxLights) break;
            const bool point = l.kind == LightKind::Point;
            // A zero direction stays as it is, since normalising it would give NaN.
            const glm::vec3 v = point || glm::length(l.vector) == 0 ? l.vector : glm::normalize(l.vector);
            // w tells the kinds apart: 1 marks a position, 0 a direction.
            vectors[count] = glm::vec4(v, point ? 1.0f : 0.0f);
            // The range travels in w and is kept at 0.001 or more, so a zero or negative one does
            // not reach the shaders.
            colors[count++] = glm::vec4(l.color, std::max(l.range, 1e-3f));
        }
        if (list.lights.empty()) {
            const DirectionalLight& d = list.light;
            const glm::vec3 direction =
                glm::length(d.direction) > 0 ? glm::normalize(d.direction) : glm::vec3(0, -1, 0);
            vectors[0] = glm::vec4(direction, 0.0f);
            colors[0] = glm::vec4(d.color * d.intensity, 1.0f);
            count = 1;
        }
    }
};

// One camera's draws as commands, in drawing order: the opaque ones, then the see-through ones
// back to front. No GL call but the caches' (an upload the first time a mesh or texture is drawn).
// Returns where the see-through ones start.
std::size_t prepareCommands(GlResources& res, const DrawList& list, const CameraView& camera,
                            bool mirroredView) {
    static const Material kDefault;
    const glm::mat4 view = viewMatrix(camera);
    res.meshCommands.clear();
    res.seeThrough.clear();
    const auto add = [&](std::size_t i) {
        const MeshDraw& d = list.meshes[i];
        const GlMesh* m = res.meshes.get(d.mesh);
        // Draws can drop out here, so there may be fewer commands than meshes in the list.
        if (!m || m->indexCount == 0) return;
        const Material& mat = d.material ? *d.material : kDefault;
        MeshCommand c;
        c.mesh = m;
        c.texture = res.textureOf(mat.mainTexture);
        // Also -1 for a skinned mesh whose joint range uploadFrameJoints turned down; it is then
        // drawn with the plain program and d.model.
        c.jointOffset = m->skinned ? res.jointOffsets[i] : -1;
        glm::mat3 linear;
        if (c.jointOffset >= 0) {
            // Used only for the sign of its determinant below; the first joint stands for the
            // whole skin.
            linear = glm::mat3(list.joints[std::size_t(d.firstJoint)]);
        } else {
            linear = glm::mat3(d.model);
            c.model = d.model;
            // The inverse transpose keeps normals perpendicular under uneven scale: scaling by (2,
            // 1, 1) scales normals by (0.5, 1, 1).
            c.normalMatrix = glm::transpose(glm::inverse(linear));
        }
        c.uvScale = mat.mainTextureScale;
        c.uvOffset = mat.mainTextureOffset;
        c.color = mat.color;
        c.lit = mat.lit && m->hasNormals;
        c.alphaCutoff = mat.alphaMode == AlphaMode::Mask ? mat.alphaCutoff : -1.0f;
        c.doubleSided = mat.doubleSided;
        // A mirroring transform (of the model, or of a camera in a left-handed world) turns the
        // winding around.
        c.clockwise = (glm::determinant(linear) < 0) != mirroredView;
        res.meshCommands.push_back(c);
    };
    for (std::size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        if (!d.mesh || !(d.layer & camera.cullingMask)) continue;
        if (seeThrough(d)) {
            // A skinned draw is placed by its joints, so it brings its own sort position; a plain
            // one uses the translation column of its matrix.
            const glm::vec4 at = d.jointCount > 0 ? glm::vec4(d.sortPosition, 1.0f) : d.model[3];
            const float distance = -(view * at).z;
            // A NaN would break the strict ordering std::sort relies on, which is undefined
            // behaviour.
            res.seeThrough.emplace_back(std::isnan(distance) ? 0.0f : distance, i); // sortable
            continue;
        }
        add(i);
    }
    // Back to front, equal distances in the order given (std::sort needs no buffer).
    std::sort(res.seeThrough.begin(), res.seeThrough.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Counted from the commands really added, after the opaque ones and before the rest.
    const std::size_t firstSeeThrough = res.meshCommands.size();
    for (const auto& [distance, i] : res.seeThrough)
        add(i);
    return firstSeeThrough;
}

// The GL calls of the commands. State and uniforms a draw shares with the one before are not set
// again (the characters of a crowd share mesh, texture and material).
struct Submission {
    GlResources& res;
    const Lights& lights;
    const glm::mat4& viewProj;
    const GlProgram* program = nullptr;
    const MeshUniforms* u = nullptr;
    // Points into res.meshCommands, so that vector must not change while a Submission is drawing.
    const MeshCommand* last = nullptr; // drawn before with the current program
    GLuint texture = 0, vao = 0;
    // -1 equals neither 0 nor 1, so the first draw sets both states.
    int cull = -1, clockwise = -1;

    void use(bool skinned) {
        const GlProgram& p = skinned ? res.skinnedProgram : res.meshProgram;
        if (program == &p) return;
        program = &p;
        u = skinned ? &res.skinnedUniforms : &res.meshUniforms;
        // Uniform values belong to a program. Forgetting the last command makes material() send
        // all of them again after a switch.
        last = nullptr;
        p.use();
        glUniform1i(u->lightCount, lights.count);
        glUniform4fv(u->lightVector, lights.count, glm::value_ptr(lights.vectors[0]));
        glUniform4fv(u->lightColor, lights.count, glm::value_ptr(lights.colors[0]));
        glUniform3fv(u->ambient, 1, glm::value_ptr(lights.ambient));
        glUniformMatrix4fv(u->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProj));
    }

    void material(const MeshCommand& c) {
        if (!last || last->uvScale != c.uvScale) glUniform2fv(u->uvScale, 1, glm::value_ptr(c.uvScale));
        if (!last || last->uvOffset != c.uvOffset) glUniform2fv(u->uvOffset, 1, glm::value_ptr(c.uvOffset));
        if (!last || last->color != c.color) glUniform4fv(u->color, 1, glm::value_ptr(c.color));
        if (!last || last->lit != c.lit) glUniform1i(u->lit, c.lit ? 1 : 0);
        if (!last || last->alphaCutoff != c.alphaCutoff) glUniform1f(u->alphaCutoff, c.alphaCutoff);
    }

    void draw(const MeshCommand& c) {
        const bool skinned = c.jointOffset >= 0;
        use(skinned);
        if (skinned) {
            // Binds a full block of 128 matrices (8192 bytes) however few joints the skin has. GL
            // requires the offset to be a multiple of the uniform alignment, which
            // uploadFrameJoints sees to.
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, res.jointBuffer, c.jointOffset,
                              GLsizeiptr(sizeof(glm::mat4) * kMaxSkinJoints));
        } else {
            glUniformMatrix4fv(u->model, 1, GL_FALSE, glm::value_ptr(c.model));
            glUniformMatrix3fv(u->normalMatrix, 1, GL_FALSE, glm::value_ptr(c.normalMatrix));
        }
        material(c);
        // Set only after material() has compared against the previous command.
        last = &c;
        if (int(!c.doubleSided) != cull) {
            cull = !c.doubleSided;
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        if (int(c.clockwise) != clockwise) {
            clockwise = c.clockwise;
            glFrontFace(clockwise ? GL_CW : GL_CCW);
        }
        if (c.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = c.texture);
        if (c.mesh->vao != vao) glBindVertexArray(vao = c.mesh->vao);
        // The null pointer means offset 0 in the index buffer that the vertex array holds.
        glDrawElements(GL_TRIANGLES, c.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++res.meshDrawCalls;
        res.meshTriangles += c.mesh->indexCount / 3;
    }
};

} // namespace

void uploadFrameJoints(GlResources& res, const DrawList& list) {
    // Matrices per alignment unit: an alignment of 256 bytes gives 4, and one below 64 gives 0,
    // raised to 1.
    const std::size_t step = std::max<std::size_t>(1, std::size_t(res.uniformAlignment) / sizeof(glm::mat4));
    std::vector<glm::mat4>& staging = res.jointStaging;
    staging.clear();
    // One entry per mesh in list order; -1 stays for draws without joints or with a range outside
    // list.joints.
    res.jointOffsets.assign(list.meshes.size(), -1);
    for (std::size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        if (d.jointCount <= 0 || d.firstJoint < 0 ||
            std::size_t(d.firstJoint + d.jointCount) > list.joints.size())
            continue;
        // Rounds up to the next aligned start: with a step of 4, 5 matrices become 8.
        staging.resize((staging.size() + step - 1) / step * step);
        res.jointOffsets[i] = GLintptr(staging.size() * sizeof(glm::mat4));
        staging.insert(staging.end(), list.joints.begin() + d.firstJoint,
                       list.joints.begin() + d.firstJoint + d.jointCount);
    }
    if (staging.empty()) return;
    // A whole block past the last one keeps every bound range inside the buffer.
    staging.resize(staging.size() + std::size_t(kMaxSkinJoints));
    const auto start = std::chrono::steady_clock::now();
    glBindBuffer(GL_UNIFORM_BUFFER, res.jointBuffer);
    // Replaces the buffer's whole contents, so offsets from an earlier call no longer hold.
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(staging.size() * sizeof(glm::mat4)), staging.data(),
                 GL_STREAM_DRAW);
    res.meshSubmitTime += std::chrono::steady_clock::now() - start;
}

void drawCameraMeshes(GlResources& res, const DrawList& list, const CameraView& camera,
                      const glm::mat4& viewProj) {
    // Mirroring in both the view and a model cancels out, and front faces are counter-clockwise
    // again.
    const bool mirroredView = glm::determinant(glm::mat3(viewMatrix(camera))) < 0;
    const std::size_t firstSeeThrough = prepareCommands(res, list, camera, mirroredView);
    if (res.meshCommands.empty()) return;
    const Lights lights(list);
    const auto start = std::chrono::steady_clock::now();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // A sampler object overrides the texture's own filter and wrap settings on unit 0.
    glBindSampler(0, res.repeatSampler);
    glActiveTexture(GL_TEXTURE0);
    Submission s{res, lights, viewProj};
    for (std::size_t i = 0; i < res.meshCommands.size(); ++i) {
        // See-through draws are still tested against depth but do not write it, so they cannot
        // hide one another. Without any, this index is not reached.
        if (i == firstSeeThrough) glDepthMask(GL_FALSE);
        s.draw(res.meshCommands[i]);
    }
    // The mask also governs depth clears, so leaving it off would keep a later clear from working.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // Measures the time spent issuing calls, not the GPU's drawing time, since GL queues the work.
    res.meshSubmitTime += std::chrono::steady_clock::now() - start;
}

} // namespace engine
