#pragma once
// VideoClip: a video file named in a scene. Only the path is kept; the player opens it.

#include <memory>
#include <string>

namespace engine {

struct VideoClip {
    std::string name; ///< file name without folder and extension
    std::string path; ///< as resolved against the scene's folder
};

using VideoClipPtr = std::shared_ptr<VideoClip>;

} // namespace engine
