/*
 * Runs the UI's share of each frame around one snapshot that is built twice: at the start, so that
 * input is routed against the current canvases, and again after layout, so that the draw list
 * shows the arranged result. Both passes refill the same component lists first, so they hold no
 * pointers from an earlier pass.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/runtime.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_assets.h"

namespace engine {

namespace {
glm::vec2 screenOf(Runtime& rt) {
    return {static_cast<float>(rt.app().screenWidth), static_cast<float>(rt.app().screenHeight)};
}

} // namespace

void UiSystem::beginFrame(Runtime& rt) {
    collectUiComponents(rt, found_);
    tree_.rebuild(found_.canvases, screenOf(rt));
    router_.process(rt.input(), tree_);
}

void UiSystem::refresh(Runtime& rt, float dt) {
    collectUiComponents(rt, found_);
    // Grids first: a scroll view measures the content they arranged.
    for (GridLayoutGroup* g : found_.grids)
        g->layout();
    for (ScrollRect* s : found_.scrollViews)
        s->refresh(dt);
    // Tints must be set before the draw list is built, which multiplies each graphic's colour by
    // its tint.
    for (Selectable* s : found_.selectables)
        s->updateTint();
    tree_.rebuild(found_.canvases, screenOf(rt));
    tree_.buildDrawList(drawList_);
}

void UiSystem::lateFrame(Runtime& rt) {
    refresh(rt, rt.clock().unscaledDeltaTime());
}

bool UiSystem::gui(Runtime& rt) {
    gui_.runPasses(rt);
    return true;
}

UiSystem& installUi(Runtime& rt) {
    installUiAssetLoaders(rt);
    if (UiSystem* existing = rt.subsystem<UiSystem>()) return *existing;
    return static_cast<UiSystem&>(rt.addSubsystem(std::make_unique<UiSystem>()));
}

} // namespace engine
