#pragma once
// recvideo: the record button. A press released within 0.2 s takes a screenshot; a press held past
// 0.2 s starts a recording at once (the release changes nothing); the next press stops it and shows
// the pop-up with the save control. The animator's bool "recording" shows the state on the button.

#include "capture/record_screen_video.h"
#include "engine/animation/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_events.h"
#include "platform/engine.h"

class recvideo : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
  public:
    engine::Ref<engine::Button> btn;
    engine::Ref<RecordScreenVideo> RecVid;
    float TouchTime = 0;
    bool Touchdown = false;
    bool TouchUp = false; ///< true while the finger is on the button
    engine::Ref<engine::Animator> anim;

    /// The tap: takes the screenshot.
    void shoted();
    /// Idle again, as after a stop (the recording's time limit calls it too).
    void backToIdle();

    void onStart() override;
    void onFrame() override;
    void onUiPointerDown(engine::PointerEventData& e) override;
    void onUiPointerUp(engine::PointerEventData& e) override;
};
