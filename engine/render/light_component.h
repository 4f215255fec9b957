#pragma once
// Light: a directional or point light on a scene object, registered as "Light". A directional
// light shines along its object's forward axis (+z); a point light from its object's position,
// fading out at `range`. Meshes are lit by up to eight lights at once (the first ones found); a
// scene without lights keeps the renderer's default light.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/draw_list.h"

#include <glm/vec4.hpp>

namespace engine {

enum class LightType { Directional, Point };

/// In files: "lightType" ("directional" or "point"), "color", "intensity", "range".
class Light : public Component {
  public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f; ///< point lights: world units

    /// This light as the renderer takes it.
    LightDraw toDraw() const;
};

template <> struct EnumNames<LightType> {
    static std::vector<std::pair<std::string, LightType>> names() {
        return {{"directional", LightType::Directional}, {"point", LightType::Point}};
    }
};

} // namespace engine
