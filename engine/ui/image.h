#pragma once
// Image: a sprite (or a plain colour rectangle) filling the object's RectTransform. A Filled image shows
// only the part its fill amount leaves (progress bars, radial timers).

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_enums.h"

namespace engine {

class Image : public Graphic {
  public:
    SpritePtr sprite;                        ///< none: a plain rectangle in `color`
    ImageType imageType = ImageType::Simple; ///< "imageType" in files ("type" names the component)
    ImageFillMethod fillMethod = ImageFillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;

    /// The visible share 0..1 (values from files or setters outside the range are clamped).
    float fillAmount() const;
    void setFillAmount(float amount);

  private:
    friend void registerUiTypes(TypeRegistry&);
    float fillAmount_ = 1.0f;
};

} // namespace engine
