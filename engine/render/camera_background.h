#pragma once
// The camera background: a live picture (the device camera's, for the AR view) that a camera draws
// behind the scene. Whatever films plugs a CameraBackgroundSource into the runtime; a Camera whose
// object also carries a CameraBackground component draws the source's newest picture first and, when
// the source knows the lens the picture was taken with, projects the scene through that lens, so a
// point the source saw at a pixel of its picture lands on that pixel on the screen.
//
//   engine::setCameraBackgroundSource(rt, std::make_shared<MyFeed>());   // e.g. the tracking backend
//   scene file: {"name": "AR Camera", "components": [{"type": "Camera"}, {"type": "CameraBackground"}]}

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/image/texture.h"
#include "engine/render/camera.h"

#include <memory>
#include <optional>

namespace engine {

class Runtime;

/// Where the background pictures come from. Called on the main thread while a frame is drawn.
class CameraBackgroundSource {
  public:
    virtual ~CameraBackgroundSource() = default;
    /// Copies the newest picture into `into` (any size; RGB rows bottom-up) and applies it; false when
    /// there is none yet (the camera then shows its clear colour).
    virtual bool latestPicture(Texture2D& into) = 0;
    /// The lens of the pictures, in their pixels; nullopt: the camera keeps its own field of view.
    virtual std::optional<CameraLens> lens() const { return std::nullopt; }
};

/// Marks a Camera as one that draws the runtime's camera background behind its scene.
class CameraBackground : public Component {
  public:
    /// How the picture covers the camera's viewport (the lens follows the same fit).
    BackgroundFit fit = BackgroundFit::Cover;
};

template <> struct EnumNames<BackgroundFit> {
    static std::vector<std::pair<std::string, BackgroundFit>> names() {
        return {{"cover", BackgroundFit::Cover}, {"stretch", BackgroundFit::Stretch}};
    }
};

/// Plugs in (or, with null, removes) the runtime's source of background pictures.
void setCameraBackgroundSource(Runtime& rt, std::shared_ptr<CameraBackgroundSource> source);
/// The runtime's source, or nullptr.
CameraBackgroundSource* cameraBackgroundSource(Runtime& rt);

} // namespace engine
