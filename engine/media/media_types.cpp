/*
 * Connects video playback to the engine's scene data. One function registers the player's fields
 * and operations under text names, with the audio output modes spelled out as strings; the other
 * installs a loader that turns a path string into a VideoClip. The loader checks that the file
 * exists but does not open it, so a damaged video passes here.
 */
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/media/video_player.h"

#include <filesystem>

namespace engine {

template <> struct EnumNames<VideoAudioOutputMode> {
    static std::vector<std::pair<std::string, VideoAudioOutputMode>> names() {
        return {{"None", VideoAudioOutputMode::None},
                {"Direct", VideoAudioOutputMode::Direct},
                {"AudioSource", VideoAudioOutputMode::AudioSource}};
    }
};

void registerMediaTypes(TypeRegistry& r) {
    r.type<VideoPlayer>("VideoPlayer")
        .field("clip", &VideoPlayer::clip_)
        .field("url", &VideoPlayer::url_)
        .field("playOnAwake", &VideoPlayer::playOnAwake_)
        .field("isLooping", &VideoPlayer::looping_)
        .field("audioOutputMode", &VideoPlayer::audioOutputMode_)
        .field("targetTexture", &VideoPlayer::targetTexture_)
        .operation("prepare", &VideoPlayer::prepare)
        .operation("play", &VideoPlayer::play)
        .operation("pause", &VideoPlayer::pause)
        .operation("stop", &VideoPlayer::stop);
}

void installMedia(Runtime& rt) {
    rt.registerAssetLoader(
        typeid(VideoClip),
        [](const Json& description, const std::string& baseFolder,
           std::string& error) -> std::shared_ptr<void> {
            // A failed load is reported by a null result with the reason in `error`, not by an
            // exception of its own.
            if (!description.is_string()) {
                error = "a video clip is a file path, got " + engine::preview(description);
                return nullptr;
            }
            const std::filesystem::path path = Runtime::assetPath(baseFolder, description.get<std::string>());
            if (!std::filesystem::is_regular_file(path)) {
                error = "video file not found: " + path.string();
                return nullptr;
            }
            // For a file "clips/intro.mp4" the name becomes "intro", while the path keeps its
            // folder and extension.
            return std::make_shared<VideoClip>(VideoClip{path.stem().string(), path.string()});
        });
}

} // namespace engine
