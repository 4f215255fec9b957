#pragma once
// Immediate-mode GUI coordinates: pixels with the origin at the top-left corner, while screen
// pixels (touches, read-back, UI) have theirs at the bottom-left.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

/// A GUI rectangle (x, y, width, height; origin top-left) in screen pixels (origin bottom-left).
inline glm::vec4 guiToScreenRect(glm::vec4 guiRect, int screenHeight) {
    return {guiRect.x, float(screenHeight) - guiRect.y - guiRect.w, guiRect.z, guiRect.w};
}

/// A screen point (origin bottom-left) in GUI pixels (origin top-left).
inline glm::vec2 screenToGuiPoint(glm::vec2 screenPoint, int screenHeight) {
    return {screenPoint.x, float(screenHeight) - screenPoint.y};
}

/// True if a screen point (a touch or the pointer) falls inside a GUI rectangle: how a GUI button is hit.
inline bool guiRectContains(glm::vec4 guiRect, glm::vec2 screenPoint, int screenHeight) {
    const glm::vec2 p = screenToGuiPoint(screenPoint, screenHeight);
    return p.x >= guiRect.x && p.x < guiRect.x + guiRect.z && p.y >= guiRect.y && p.y < guiRect.y + guiRect.w;
}

} // namespace engine
