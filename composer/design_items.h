#pragma once
// What the composer's components share: the fixed names of its parts and the small moves every
// design item goes through (finding them by tag, re-parenting, showing its list frame).
//
//   "ListMarker"     the list content: items that sit in the list
//   "RectListMarker" the list's scroll view
//   "SLotMarker"     the shirt area: items placed on the shirt
//   "TempParent"     the drag holder, carrying DemoOne
//   "draginfo"       the hint label, shown while the shirt is empty

#include "engine/core/scene_object.h"

#include <string_view>
#include <vector>

namespace composer {

inline constexpr std::string_view kList = "ListMarker";
inline constexpr std::string_view kListView = "RectListMarker";
inline constexpr std::string_view kShirt = "SLotMarker";
inline constexpr std::string_view kHolder = "TempParent";
inline constexpr std::string_view kHint = "draginfo";
inline constexpr std::string_view kShirtBase = "T-Shirt";

/// Every active design item (tag "drag").
std::vector<engine::SceneObject*> designItems();
/// True if the object's parent has exactly this name.
bool parentNamed(const engine::SceneObject& o, std::string_view name);
/// Moves `item` under `parent` keeping its world pose (nothing happens without a parent).
void moveKeepingPlace(engine::SceneObject& item, engine::SceneObject* parent);
/// Moves `item` under `parent` and sets its anchored position.
void moveTo(engine::SceneObject& item, engine::SceneObject* parent, glm::vec2 anchored);
/// Shows or hides the item's first child (its list frame or caption).
void showFrame(engine::SceneObject& item, bool on);
/// Sets whether the item's canvas group blocks pointer hits.
void blockHits(engine::SceneObject& item, bool on);
/// Enables or disables the hint label "draginfo" (its Text), found even while hidden.
void showHint(bool on);
/// The horizontal scroll bar of "RectListMarker" back to 0.
void rewindList();

} // namespace composer
