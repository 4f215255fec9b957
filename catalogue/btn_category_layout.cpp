/*
 * Selecting a tab first clears the state of all tabs found by tag and then applies this tab's
 * state on top. The press stores its category in the hub looked up on creation, redraws the tagged
 * tabs as unselected, hides the old pictures, and only then shows this tab's pictures and marks
 * it. Missing children or components are passed over, so a tab may lack any of its parts.
 */
#include "catalogue/btn_category_layout.h"

#include "catalogue/loader_slot.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {
void setTab(engine::SceneObject& tab, bool selected, const std::vector<engine::SpritePtr>& sprites) {
    if (auto* marker = tab.child(0))
        if (auto* image = marker->getComponent<engine::Image>()) image->setEnabled(selected);
    if (auto* caption = tab.child(1))
        if (auto* text = caption->getComponent<engine::Text>()) {
            text->fontStyle = selected ? engine::TextFontStyle::Bold : engine::TextFontStyle::Normal;
            text->color =
                selected ? glm::vec4(60, 135, 133, 255) / 255.0f : glm::vec4(203, 216, 216, 255) / 255.0f;
        }
    // With fewer than two sprites the selected index finds nothing and the background stays as it
    // was.
    const std::size_t which = selected ? 1 : 0;
    if (auto* back = tab.child(2))
        if (auto* image = back->getComponent<engine::Image>(); image && which < sprites.size())
            image->sprite = sprites[which];
}

void resetHorizontalBar(engine::ScrollRect* view) {
    if (view && view->horizontalScrollbar) view->horizontalScrollbar->setValue(0);
}
} // namespace

void BtnCategoryLayout::onCreate() {
    MD = maindata::find("BtnCategoryLayout");
}

void BtnCategoryLayout::pilihCategory(std::string type) {
    // Leaves before anything changes, so the previous selection and the hub's category stay.
    if (list.empty()) return;
    if (MD) MD->pilihcategory = type;

    GO.clear();
    for (auto* tab : engine::findAllWithTag("ButtonHead")) {
        GO.emplace_back(tab);
        // Every tab shows itself unselected with its own sprites.
        auto* other = tab->getComponent<BtnCategoryLayout>();
        setTab(*tab, false, other ? other->TextSprites : TextSprites);
    }
    for (auto* picture : engine::findAllWithTag("drag"))
        if (picture->parent() && picture->parent()->name() == "ListMarker") picture->setActive(false);
    for (auto& picture : list) {
        if (!picture) continue;
        picture->setActive(true);
        resetHorizontalBar(sb.get());
    }
    // Has to follow the loop, which draws this tab unselected too when it is among those found.
    setTab(object(), true, TextSprites);
    if (auto* rect = engine::findIncludingInactive("RectListMarker"))
        resetHorizontalBar(rect->getComponent<engine::ScrollRect>());
}
