#pragma once
// What a tracking handler switches with its target's visibility: the renderers and colliders of
// everything under the target, inactive objects included, and the rigid bodies of a falling wall.
//
// Colliders and rigid bodies are the physics components (engine::Collider, engine::Rigidbody).
// Renderers are matched by their registered type: a type named "Renderer" or registered on a base
// of that name, which every renderer kind is.

#include "engine/core/scene_object.h"

namespace content {

/// True for components registered as a renderer or a collider kind.
bool isRenderer(const engine::Component& c);
bool isCollider(const engine::Component& c);

/// Enables or disables every renderer under root (root included), inactive objects too.
void setRenderersEnabled(engine::SceneObject& root, bool on);
/// Enables or disables every collider under root (root included), inactive objects too.
void setCollidersEnabled(engine::SceneObject& root, bool on);
/// Enables or disables the renderers on root itself only.
void setOwnRenderersEnabled(engine::SceneObject& root, bool on);
/// Switches gravity on for every rigid body under root; returns how many.
int enableGravity(engine::SceneObject& root);

} // namespace content
