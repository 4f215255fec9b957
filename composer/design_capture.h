#pragma once
// getScreenspace: what the composer's Save, Preview and Cancel buttons do with a finished design.
//   Save     the design area `rectT` is read from the screen at the end of a frame, with the typed text
//            shown on the banner `pm` and the hint hidden, and saved as "Capture_<yyyy-MM-dd-HHmmss>.png"
//            in the gallery album "vestrO"; a second later the saved notice shows and every item goes
//            back to the list. What the app draws over the composer's screen (the offline notice and
//            the like) is hidden for the frame that is read.
//   Preview  after 0.1 s, the 3D preview (previewImg.previewBaju).
//   Cancel   every item back to the list, then the hub's switch to the AR view (createAR(1)).
// The capture size follows rectT's share of the full-screen panel (rectT's parent's parent), rounded
// half to even: half the panel's width and height on 1080 × 1920 gives 540 × 960.

#include "composer/design_preview.h"
#include "composer/pilih_object.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/text.h"
#include "hub/maindata.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace composer {
/// Pixels of a capture of `area` inside `panel` on a screen of `screen` pixels (rounded half to even).
glm::ivec2 captureSize(glm::vec2 area, glm::vec2 panel, glm::ivec2 screen);
/// "Capture_" + local date and time as yyyy-MM-dd-HHmmss + ".png".
std::string captureFileName();
} // namespace composer

class getScreenspace : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    engine::Ref<previewImg> PImg;
    std::vector<engine::Ref<engine::SceneObject>> GO;
    engine::Ref<engine::SceneObject> loading;
    engine::Ref<engine::RectTransform> rectT;
    std::int32_t width = 0, height = 0;
    engine::Ref<pilihObject> PO;
    engine::Ref<engine::SceneObject> instruction;
    engine::Ref<engine::SceneObject> savednotif;
    engine::Ref<engine::SceneObject> Preview;
    engine::Ref<engine::SceneObject> pm;
    engine::Ref<engine::Text> pmInput;
    engine::Ref<engine::SceneObject> dragInfo;
    std::vector<engine::Ref<engine::Transform>> listMarker; ///< 0 "ListMarker", 1 "SLotMarker"

    void onStart() override;
    void takeScreenshootFcn();
    void sampleFcn();
    void cancelbtnFcn();

  private:
    engine::Task takeScreenShot();
    engine::Task takesample();
    engine::Task cancelbtn();
    /// The capture itself: rectT's pixels into a texture, saved into the gallery. False when unread.
    bool captureDesign();
    /// The design rectangle's part on the screen (x, y, width, height in pixels); sets width and
    /// height; false, with the reason logged, when there is none.
    bool designArea(glm::ivec4& area);
    void unpickAll();
    void emptyShirt();
    void setPanelColour(glm::vec4 colour);
    void showResetLabel(bool on);
    /// Ends typing and puts the typed text (as it shows) on the design's banner.
    void fillBanner();
};
