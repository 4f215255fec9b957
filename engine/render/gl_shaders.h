#pragma once
// GLSL sources of the renderer's two programs (renderer internal).

namespace engine::shaders {

// Meshes: base colour texture × colour, one directional light plus ambient.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale + uUvOffset;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (uLit) {
        float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
        base.rgb *= uAmbient + uLightColor * diffuse;
    }
    fragColor = base;
}
)";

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
