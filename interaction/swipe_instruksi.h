#pragma once
// swipeInstruksi: pages through the usage instructions with a horizontal swipe. The page strip
// `panel` travels to −(page × swipeValue) along its local x; the indicator moves to the page's
// sibling index; the skip button shows until the last page, then the finish button. Every time the
// overlay is shown or hidden it goes back to page 0. SkipInstruksi, bound to both buttons, closes the
// overlay (this object's grandparent).

#include "engine/core/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "platform/engine.h"

#include <glm/vec3.hpp>

class swipeInstruksi : public engine::Component {
  public:
    glm::vec3 fp{0};
    glm::vec3 lp{0};
    engine::Ref<engine::SceneObject> panel;  ///< strip of pages, moved along its local x
    engine::Ref<engine::Transform> posImage; ///< page indicator
    int posSwipe = 0;                        ///< current page, from 0
    float jarak = 0;                         ///< finger travel of the current move, pixels
    int swipeValue = 0;                      ///< width of one page in the panel's local units
    int objectCount = 0;                     ///< number of pages
    engine::Rect scrollArea;
    engine::Ref<engine::Scrollbar> SC;
    engine::Ref<engine::Transform> BtnSkip; ///< child 0 skip, child 1 finish
    bool swip = false;                      ///< the panel is travelling to its target
    float keepMov = 0;                      ///< the panel's target local x

    void onStart() override;
    void onEnable() override { backToFirstPage(); }
    void onDisable() override { backToFirstPage(); }
    void onFrame() override;
    /// Back to page 0 and the overlay (this object's grandparent) hidden.
    void SkipInstruksi();

  private:
    void backToFirstPage();
    void updateButtons();
    /// A finished swipe: the next page (to the left) or the previous one; the strip settles there.
    void turnPage(float step);
    float panelX() const;
    void setPanelX(float x);
};
