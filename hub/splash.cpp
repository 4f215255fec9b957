/*
 * Runs the start-up sequence from the splash animation to the main scene. load subscribes to the
 * dataset copy and starts it, OnExtractFinish takes over when the copy ends, and LoadNewScene then
 * drives the background load and the fill bar. Without an extractor the sequence stops at load.
 */
#include "hub/splash.h"

#include "engine/core/scene_loader.h"
#include "hub/obb_extractor.h"

void splash::onStart() {
    // The object must outlive the scene change, since LoadNewScene still finishes the bar and
    // hides the splash afterwards.
    object().keepAcrossScenes();
    if (animator)
        animator->setBool("play", true);
    else
        engine::Log::write("splash: 'animator' is not set in the scene");
}

void splash::load() {
    ObbExtractor* extractor = ObbExtractor::instance.get();
    if (!extractor) {
        engine::Log::write("splash.load: there is no ObbExtractor in the scene");
        return;
    }
    // Subscribing comes first so that the end of the copy can't be missed.
    extractor->addOnExtractRunning(this, [this] { OnExtractFinish(); });
    extractor->isExtractedObb();
}

void splash::OnExtractFinish() {
    if (auto* extractor = ObbExtractor::instance.get()) extractor->removeOnExtractRunning(this);
    startTask(LoadNewScene());
}

void splash::onDestroy() {
    // The extractor may outlive the splash (another start-up scene); it must not call a dead one.
    if (auto* extractor = ObbExtractor::instance.get()) extractor->removeOnExtractRunning(this);
}

engine::Task splash::LoadNewScene() {
    co_await engine::seconds(1.0);
    auto loading = engine::runtime().loadSceneInBackground(kMainScene);
    while (!loading->isDone()) {
        if (popImage) popImage->setFillAmount(loading->progress());
        co_await engine::nextFrame();
    }
    if (loading->failed()) {
        // Stay on the splash: it is all there is to show.
        engine::Log::write(std::string("splash: the scene '") + kMainScene +
                           "' did not load: " + loading->error());
        co_return;
    }
    // The loop ends without showing the last progress value, so the bar is filled here.
    if (popImage) popImage->setFillAmount(1.0f);
    object().setActive(false);
}
