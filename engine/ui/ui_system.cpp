#include "engine/ui/ui_system.h"

#include "engine/core/runtime.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_assets.h"

namespace engine {

namespace {
glm::vec2 screenOf(Runtime& rt) {
    return {static_cast<float>(rt.app().screenWidth), static_cast<float>(rt.app().screenHeight)};
}

template <class T> void forEachActive(Runtime& rt, void (*fn)(T&)) {
    for (Scene* s : {&rt.scene(), &rt.persistentScene()})
        for (T* c : s->findComponents<T>())
            if (c->enabled()) fn(*c);
}
} // namespace

void UiSystem::beginFrame(Runtime& rt) {
    tree_.rebuild(rt, screenOf(rt));
    router_.process(rt.input(), tree_);
}

void UiSystem::refresh(Runtime& rt) {
    // Grids first: a scroll view measures the content they arranged.
    forEachActive<GridLayoutGroup>(rt, [](GridLayoutGroup& g) { g.layout(); });
    forEachActive<ScrollRect>(rt, [](ScrollRect& s) { s.refresh(); });
    tree_.rebuild(rt, screenOf(rt));
    tree_.buildDrawList(drawList_);
}

void UiSystem::lateFrame(Runtime& rt) {
    refresh(rt);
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
