/*
 * Supplies the vertex and fragment GLSL as string constants, for other code to complete and
 * compile. The vertex stage passes world position, normal and scaled texture coordinate on, and
 * the fragment stage sums the lights per pixel from them.
 */
#pragma once
// GLSL of the mesh programs (renderer internal): base colour texture × colour, lit by ambient plus
// up to kMaxLights directional and point lights (Lambert). The skinned variant (SKINNED defined)
// places each vertex by up to four joint matrices from the "Joints" uniform block.

namespace engine::shaders {

// The fragment source writes its light array sizes as a literal 8, so the two must change
// together, and uLightCount must not go above it.
inline constexpr int kMaxLights = 8;

// The text has no #version line, so one must be put in front of it; the skinned variant also needs
// SKINNED and MAX_JOINTS defined there. In that variant the joint matrices lead straight to world
// space, and uModel and uNormalMatrix go unused.
inline constexpr const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in uvec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
#ifdef SKINNED
layout(std140) uniform Joints { mat4 uJoints[MAX_JOINTS]; };
#endif
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
#ifdef SKINNED
    mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
    vec4 world = skin * vec4(aPosition, 1.0);
    vNormal = mat3(skin) * aNormal;
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
#endif
    vWorld = world.xyz;
    vUv = aUv * uUvScale + uUvOffset;
    gl_Position = uViewProjection * world;
}
)";

// A point light fades to nothing at its range: at half the range f = 1 - 0.25 = 0.75 and falloff =
// 0.5625. The 1e-4 floor avoids a division by zero when a pixel lies on the light itself. The
// cutoff test is strict, so a cutoff of 0 keeps pixels of alpha 0.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uLit;
uniform float uAlphaCutoff;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightVector[8]; // w = 0: direction the light travels; w = 1: a point light's position
uniform vec4 uLightColor[8];  // rgb × intensity; a: a point light's range
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (base.a < uAlphaCutoff) discard;
    if (uLit) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 toLight = -uLightVector[i].xyz;
            float falloff = 1.0;
            if (uLightVector[i].w > 0.5) {
                vec3 d = uLightVector[i].xyz - vWorld;
                float distance = length(d);
                toLight = d / max(distance, 1e-4);
                float f = clamp(1.0 - (distance * distance) / (uLightColor[i].a * uLightColor[i].a), 0.0, 1.0);
                falloff = f * f;
            }
            light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * falloff;
        }
        base.rgb *= light;
    }
    fragColor = base;
}
)";

} // namespace engine::shaders
