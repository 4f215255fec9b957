#pragma once
// swipeControl: pages through a product's detail pictures with a horizontal swipe. While a finger
// moves inside the touch area the hub's strip bar `SC` follows it; on release, a travel of more than
// 0.18 × screen height turns one page (left: forward, right: back). With no finger down the bar
// settles on the current page. The page state lives in the hub (posSC, posSwipe, swipeValue,
// detailProductLength), set by the detail viewer when a product opens.

#include "engine/core/rect_transform.h"
#include "hub/maindata.h"

#include <glm/vec3.hpp>

class swipeControl : public engine::Component {
  public:
    glm::vec3 fp{0};                         ///< where the last touch in the area began
    glm::vec3 lp{0};                         ///< last position of a moving touch in the area
    engine::Ref<engine::Transform> posImage; ///< page indicator, moved to sibling index posSwipe
    engine::Rect scrollArea;                 ///< (0.2 W, 0.25 H, 0.6 W, 0.6 H), screen pixels
    engine::Ref<maindata> MD;

    void onStart() override;
    void onFrame() override;

  private:
    /// A finished swipe: the next picture (to the left) or the previous one.
    void turnPicture(maindata& md);
};
