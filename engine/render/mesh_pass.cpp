#include "engine/render/mesh_pass.h"

#include "engine/render/gltf_loader.h"
#include "engine/render/mesh_shaders.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct MeshPass {
    GlResources& res;
    const DrawList& list;
    glm::mat4 viewProj;
    bool mirroredView = false;
    GlProgram* current = nullptr;
    std::vector<GLintptr> jointOffsets; ///< per mesh draw: where its joints start in the joint buffer

    // Every skinned draw's joints go up in one buffer (each block at the alignment GL asks for),
    // so that no draw waits for the one before to finish with a shared buffer.
    void uploadJoints() {
        GLint alignment = 256;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        const std::size_t step = std::max<std::size_t>(1, std::size_t(alignment) / sizeof(glm::mat4));
        std::vector<glm::mat4>& staging = res.jointStaging;
        staging.clear();
        jointOffsets.assign(list.meshes.size(), -1);
        for (std::size_t i = 0; i < list.meshes.size(); ++i) {
            const MeshDraw& d = list.meshes[i];
            if (d.jointCount <= 0 || d.firstJoint < 0 ||
                std::size_t(d.firstJoint + d.jointCount) > list.joints.size())
                continue;
            staging.resize((staging.size() + step - 1) / step * step);
            jointOffsets[i] = GLintptr(staging.size() * sizeof(glm::mat4));
            staging.insert(staging.end(), list.joints.begin() + d.firstJoint,
                           list.joints.begin() + d.firstJoint + d.jointCount);
        }
        if (staging.empty()) return;
        // A whole block past the last one keeps every bound range inside the buffer.
        staging.resize(staging.size() + std::size_t(kMaxSkinJoints));
        glBindBuffer(GL_UNIFORM_BUFFER, res.jointBuffer);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(staging.size() * sizeof(glm::mat4)), staging.data(),
                     GL_STREAM_DRAW);
    }

    // The scene's lights, or the default light when it has none.
    void setLights(GlProgram& p) {
        glm::vec4 vectors[shaders::kMaxLights], colors[shaders::kMaxLights];
        int count = 0;
        for (const LightDraw& l : list.lights) {
            if (count == shaders::kMaxLights) break;
            const bool point = l.kind == LightKind::Point;
            const glm::vec3 v = point || glm::length(l.vector) == 0 ? l.vector : glm::normalize(l.vector);
            vectors[count] = glm::vec4(v, point ? 1.0f : 0.0f);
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
        glUniform1i(p.uniform("uLightCount"), count);
        glUniform4fv(p.uniform("uLightVector"), count, glm::value_ptr(vectors[0]));
        glUniform4fv(p.uniform("uLightColor"), count, glm::value_ptr(colors[0]));
        glUniform3fv(p.uniform("uAmbient"), 1, glm::value_ptr(list.ambient));
        glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProj));
    }

    GlProgram& use(bool skinned) {
        GlProgram& p = skinned ? res.skinnedProgram : res.meshProgram;
        if (current != &p) {
            p.use();
            setLights(p);
            current = &p;
        }
        return p;
    }

    void draw(std::size_t index, const GlMesh& m) {
        static const Material kDefault;
        const MeshDraw& d = list.meshes[index];
        const Material& mat = d.material ? *d.material : kDefault;
        const bool skinned = m.skinned && jointOffsets[index] >= 0;
        GlProgram& p = use(skinned);
        glm::mat3 linear(d.model);
        if (skinned) {
            linear = glm::mat3(list.joints[std::size_t(d.firstJoint)]);
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, res.jointBuffer, jointOffsets[index],
                              GLsizeiptr(sizeof(glm::mat4) * kMaxSkinJoints));
        } else {
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
            glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(p.uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        }
        glUniform2fv(p.uniform("uUvScale"), 1, glm::value_ptr(mat.mainTextureScale));
        glUniform2fv(p.uniform("uUvOffset"), 1, glm::value_ptr(mat.mainTextureOffset));
        glUniform4fv(p.uniform("uColor"), 1, glm::value_ptr(mat.color));
        glUniform1i(p.uniform("uLit"), mat.lit && m.hasNormals ? 1 : 0);
        glUniform1f(p.uniform("uAlphaCutoff"), mat.alphaMode == AlphaMode::Mask ? mat.alphaCutoff : -1.0f);
        if (mat.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // A mirroring transform (of the model, or of a camera in a left-handed world) turns the
        // winding around.
        glFrontFace((glm::determinant(linear) < 0) != mirroredView ? GL_CW : GL_CCW);
        glBindTexture(GL_TEXTURE_2D, res.textureOf(mat.mainTexture));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        ++res.meshDrawCalls;
        res.meshTriangles += m.indexCount / 3;
    }

    void drawIfReady(std::size_t index) {
        if (const GlMesh* m = res.meshes.get(list.meshes[index].mesh); m && m->indexCount > 0)
            draw(index, *m);
    }
};

bool seeThrough(const MeshDraw& d) {
    return d.material && (d.material->color.a < 1.0f || d.material->alphaMode == AlphaMode::Blend);
}

} // namespace

void drawCameraMeshes(GlResources& res, const DrawList& list, const CameraView& camera,
                      const glm::mat4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindSampler(0, res.repeatSampler);
    glActiveTexture(GL_TEXTURE0);
    const glm::mat4 view = viewMatrix(camera);
    MeshPass pass{res, list, viewProj, glm::determinant(glm::mat3(view)) < 0};
    pass.uploadJoints();
    std::vector<std::pair<float, std::size_t>> later;
    for (std::size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        if (!d.mesh || !(d.layer & camera.cullingMask)) continue;
        if (seeThrough(d)) {
            const glm::vec4 at = d.jointCount > 0 ? glm::vec4(d.sortPosition, 1.0f) : d.model[3];
            later.emplace_back(-(view * at).z, i);
            continue;
        }
        pass.drawIfReady(i);
    }
    std::stable_sort(later.begin(), later.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    glDepthMask(GL_FALSE);
    for (const auto& [distance, i] : later)
        pass.drawIfReady(i);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

} // namespace engine
