#pragma once
// composerScreen: opens and closes the design composer from the main menu. Opening shows `panel`
// and selects the first category tab; closing hides the panel and sends every item back to the list.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

class BtnCategoryLayout;

class composerScreen : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<BtnCategoryLayout> firstTab;
    std::string firstCategory; ///< the category the first tab shows

    void open();
    void close();
    /// Hides a notice or pop-up of the composer (its OK button).
    void hide(engine::SceneObject* notice);
};
