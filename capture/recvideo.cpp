#include "capture/recvideo.h"

void recvideo::onStart() {
    btn = object().getComponent<engine::Button>();
    anim = object().getComponent<engine::Animator>();
}

void recvideo::onUiPointerDown(engine::PointerEventData&) {
    // The UI system hands the press and the release to the button on this object as well, so it
    // shows as pressed without being passed on from here.
    if (TouchTime == 0 && !RecordScreenVideo::recording) {
        Touchdown = true;
        TouchUp = true;
        engine::Log::write("Down");
    } else if (TouchTime > RecordScreenVideo::recordCueTime && RecordScreenVideo::recording) {
        RecordScreenVideo::recording = false;
        RecordScreenVideo::time = 0;
        backToIdle();
        if (auto* recorder = RecordScreenVideo::current.get()) recorder->StopRecord();
        if (RecVid && RecVid->popUpViewLastVideo) RecVid->popUpViewLastVideo->setActive(true);
    }
}

void recvideo::onUiPointerUp(engine::PointerEventData&) {
    engine::Log::write("Up");
    TouchUp = false;
}

void recvideo::backToIdle() {
    TouchTime = 0;
    Touchdown = false;
    if (anim) anim->setBool("recording", false);
}

void recvideo::shoted() {
    TouchTime = 0;
    if (RecVid) RecVid->taken();
}

void recvideo::onFrame() {
    if (!Touchdown) return;
    TouchTime += engine::time().deltaTime();
    engine::Log::write(std::to_string(TouchTime));
    const float cue = RecordScreenVideo::recordCueTime;
    if (TouchTime > cue && TouchUp) {
        Touchdown = false;
        RecordScreenVideo::recording = true;
    } else if (!TouchUp) {
        // Released: a tap, also when this tick finds the press already at or past the cue time
        // (the button must always come back to idle).
        Touchdown = false;
        shoted();
        engine::Log::write("taken");
    }
    if (RecordScreenVideo::recording && TouchTime > cue) {
        TouchUp = false;
        if (auto* recorder = RecordScreenVideo::current.get()) recorder->StartRecord();
        engine::Log::write("record");
        if (anim) anim->setBool("recording", true);
    }
}
