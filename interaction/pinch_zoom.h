#pragma once
// Touch components that turn and resize a model with the fingers (content bundles and the composer
// attach them; nothing creates them from code). All read the raw touches of the frame, in screen
// pixels with the origin bottom-left, and test their touch area half-open (x <= px < x + w).
//
//   pinchZoom         fixed step: one finger dragged sideways turns the own transform about local Y
//                     by minus the travel in degrees.
//   pinchZoomSion     fixed step: a two-finger pinch scales the own transform within 0.8 … 1.5 (the
//                     clamp looks at x and writes all three axes); one finger held fires "hit" on
//                     the character of `cc` every step (its controllerPose.clickEmotion).
//   pinchzoomcreator  frame: a two-finger pinch scales the composer item `objZoom` within 0.5 … 4,
//                     zoomAdd times faster (25 Android, 10 iPhone, 5 elsewhere).
// Each of the three also turns its own transform by -10 degrees about local Y in every tick key R is
// held (a desktop testing aid). Exactly one or exactly two touches count; three do nothing.

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

/// The fields the three share: the last step's horizontal travel and the area the touches must hit.
class pinchFields : public engine::Component {
  public:
    float jarakMove = 0;    ///< horizontal travel of the last step, pixels
    float TouchBegin = 0;   ///< x of the finger at the previous step
    float TouchMove = 0;    ///< x of the finger at the current step
    engine::Rect touchArea; ///< rebuilt every tick from the current screen size

    /// Before the first frame the area is the whole screen.
    void onStart() override;
};

class pinchZoom : public pinchFields {
  public:
    void onFixedStep() override;
};

class pinchZoomSion : public pinchFields {
  public:
    /// The object carrying the character's controllerPose.
    engine::Ref<engine::SceneObject> cc;

    void onFixedStep() override;

  private:
    bool reported_ = false; // the missing controllerPose is logged once
};

class pinchzoomcreator : public pinchFields {
  public:
    /// The composer item a pinch resizes; the composer sets it while an item is held.
    static inline engine::Ref<engine::Transform> objZoom;
    int zoomAdd = 5;

    void onStart() override;
    void onFrame() override;
};
