#pragma once
// BtnCategoryLayout: one category tab of the design composer's picture list. Choosing it marks it
// selected (every other tab "ButtonHead" unselected), shows its pictures and hides the others
// (objects tagged "drag" directly under "ListMarker"), and scrolls both lists back to the start.
// Children of a tab: 0 the selection marker image, 1 the caption, 2 the caption's background image.

#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"
#include "hub/maindata.h"

#include <string>
#include <vector>

class BtnCategoryLayout : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    std::vector<engine::Ref<engine::SceneObject>> list; ///< this tab's pictures
    std::vector<engine::SpritePtr> TextSprites;         ///< 0 unselected, 1 selected
    engine::Ref<engine::ScrollRect> sb;                 ///< scroll view of the pictures
    std::vector<engine::Ref<engine::SceneObject>> GO;   ///< work list of the tabs found

    void onCreate() override;
    /// Selects this tab for the category `type`; a tab with an empty list ignores the press.
    void pilihCategory(std::string type);
};
