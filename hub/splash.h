#pragma once
// splash: the start-up scene's splash. Before the first frame it survives scene changes and starts its
// animation (animator bool "play"). `load` (bound to the scene, e.g. an event at the end of the splash
// animation) has the ObbExtractor copy the dataset; when that is done it waits 1 s, loads the scene
// "vestro" in the background with the fill bar `popImage` showing the progress, and deactivates its
// object once the main scene is active (it stays, inactive, in memory).

#include "engine/animation/animator.h"
#include "engine/ui/image.h"
#include "platform/engine.h"

class splash : public engine::Component {
  public:
    /// The main scene the splash leads to.
    static constexpr const char* kMainScene = "vestro";

    /// Subscribes to the extractor's end of copy and starts the copy.
    void load();
    /// The copy is over: unsubscribes and starts loading the main scene.
    void OnExtractFinish();

    void onStart() override;
    void onDestroy() override;

  private:
    friend struct HubDescription;
    engine::Task LoadNewScene();

    engine::Ref<engine::Image> popImage;    ///< filled 0..1 with the load's progress
    engine::Ref<engine::Animator> animator; ///< has the bool parameter "play"
};
