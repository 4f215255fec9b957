/*
 * Keeps weak references to the recognizers in a runtime subsystem, which hands each live one the
 * current touches at the start of a frame. The TouchGestures calls find that subsystem through the
 * current runtime, so without an installed package add() refuses, remove() does nothing and
 * count() is 0.
 */
#include "platform/touch_gestures.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/subsystem.h"

#include <algorithm>

namespace engine {
namespace {

class GestureFeed : public Subsystem {
  public:
    std::vector<std::weak_ptr<TwoFingerRotationRecognizer>> recognizers;

    void beginFrame(Runtime& rt) override {
        // A copy: a recognizer's subscriber may register or drop recognizers while it is fed.
        auto list = recognizers;
        // The locked pointer keeps a recognizer alive through its own update, even if a subscriber
        // lets go of it meanwhile.
        for (auto& weak : list)
            if (auto r = weak.lock()) r->update(rt.input().touches());
        std::erase_if(recognizers, [](const auto& w) { return w.expired(); });
    }
};

GestureFeed* feed() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->subsystem<GestureFeed>() : nullptr;
}

} // namespace

bool TouchGestures::add(const std::shared_ptr<TwoFingerRotationRecognizer>& recognizer) {
    GestureFeed* f = feed();
    if (!f) {
        Log::write("Touch gestures: the gesture package is not installed; the recognizer is not fed");
        return false;
    }
    if (!recognizer) return false;
    for (auto& w : f->recognizers)
        if (w.lock() == recognizer) return true;
    f->recognizers.push_back(recognizer);
    return true;
}

void TouchGestures::remove(const TwoFingerRotationRecognizer* recognizer) {
    // Entries whose recognizer is already gone are swept out on the same pass.
    if (GestureFeed* f = feed())
        std::erase_if(f->recognizers,
                      [&](const auto& w) { return w.expired() || w.lock().get() == recognizer; });
}

int TouchGestures::count() {
    GestureFeed* f = feed();
    if (!f) return 0;
    return static_cast<int>(std::count_if(f->recognizers.begin(), f->recognizers.end(),
                                          [](const auto& w) { return !w.expired(); }));
}

void installTouchGestures(Runtime& rt) {
    // A second install keeps the existing feed and its registered recognizers.
    if (!rt.subsystem<GestureFeed>()) rt.addSubsystem(std::make_unique<GestureFeed>());
}

} // namespace engine
