#pragma once
// GLSL of the quad program (renderer internal); the mesh programs are in mesh_shaders.h.

namespace engine::shaders {

// Quads of every kind: UI, GUI, sprites, particles, glyphs, backgrounds. Glyph atlases are
// single-channel: their red channel is the coverage.
inline constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uCoverage ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

} // namespace engine::shaders
