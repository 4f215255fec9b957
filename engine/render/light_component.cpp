/*
 * Turns a Light component into the renderer's LightDraw, folding the intensity into the colour and
 * dropping the colour's alpha.
 */
#include "engine/render/light_component.h"

#include "engine/core/transform.h"

namespace engine {

LightDraw Light::toDraw() const {
    LightDraw d;
    d.kind = type == LightType::Point ? LightKind::Point : LightKind::Directional;
    d.vector = type == LightType::Point ? transform().position() : transform().forward();
    d.color = glm::vec3(color) * intensity;
    d.range = range;
    return d;
}

} // namespace engine
