#pragma once
// DefaultTrackableEventHandlerVestro: turns an image target's found and lost events into what the
// user sees. On found it asks checkAvailableAssets for the target's content and shows the target's
// children, renderers and colliders (and the percentage of a running download); on lost it hides
// them, while a download goes on. Two prints have extras keyed by name: the falling wall of
// "Siren_Wagon_Frenzy" (carsAction) and the pose reset of "The_Merry_Eggling".
//
// Layout of a target: child 0 the content anchor, child 1 the turned anchor (or another prepared
// object), child 2 a running bundle downloader, whose child 0 is the percentage.

#include "hub/maindata.h"
#include "platform/ar_tracking.h"
#include "platform/engine.h"

#include <vector>

class checkAvailableAssets;

class DefaultTrackableEventHandlerVestro : public engine::Component {
  public:
    /// Scene: extra objects of the per-print behaviours. "Siren_Wagon_Frenzy": 1 the wall's parent,
    /// 2 the wall's template. "The_Merry_Eggling": 0 the character, 1 the object with its behaviour.
    std::vector<engine::Ref<engine::Transform>> otherObject;
    bool showCat = false;    ///< scene: shows a category button or partner logo while in view
    bool downloader = false; ///< true while this target's bundle downloader downloads
    int posCat = 0;          ///< scene: 1 or 2 the browse button for that category, 3 the partner logo

    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend struct ContentDescription;

    void OnTrackingFound();
    void OnTrackingLost();
    /// The wall of "Siren_Wagon_Frenzy" falls once content is there and no download runs.
    engine::Task carsAction();
    void resetEggling();
    /// The content, the download percentage, renderers and colliders of the target shown again.
    void showContent(engine::SceneObject& target);
    /// Shows or hides this print's category button or partner logo (showCat, posCat).
    void showCategory(bool show);
    bool hub();

    engine::Ref<maindata> MD;
    engine::Ref<checkAvailableAssets> c_AA;
    engine::Ref<engine::ImageTarget> _imageTarget;
};
