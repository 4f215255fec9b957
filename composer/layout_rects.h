#pragma once
// Three small layout helpers of the composer's interface, sizing rectangles after their parent:
//   sizeRect        every frame: own size = (S·xcs, S·ycs), S the parent's height (heightSize) or width
//   layoutMarkerAR  before the first frame: the grid's cells (S·xcs/1.65, S·ycs/1.65) and spacing
//                   (Hp·xsp·3, Hp·ysp), Hp always the parent's height
//   posImage        every frame: rectt's world position = rect2's

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/grid_layout_group.h"

class sizeRect : public engine::Component {
  public:
    float xcs = 1, ycs = 1;
    bool heightSize = true;

    void onFrame() override;
};

class layoutMarkerAR : public engine::Component {
  public:
    engine::Ref<engine::GridLayoutGroup> glg;
    float xcs = 1, ycs = 1, xsp = 0, ysp = 0;
    bool heightSize = true;

    void onStart() override;
};

class posImage : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> rectt;
    engine::Ref<engine::RectTransform> rect2;

    void onFrame() override;
};
