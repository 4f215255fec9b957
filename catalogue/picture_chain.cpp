/*
 * Finds a picture through cache, download and packaged copy, and puts it on an image.
 * obtainPicture chooses the path, readSavedPicture tries two saved copies in turn, and keepPicture
 * stores a fresh download for the next time. The steps reuse the caller's www, so they run one
 * after another, and a null out tells the caller that none succeeded.
 */
#include "catalogue/picture_chain.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/background_save.h"
#include "platform/file_system.h"

namespace catalogue {

namespace {
engine::TexturePtr pictureOf(const engine::WebRequest& r) {
    return r.failed() ? nullptr : r.texture();
}

// The first of two saved copies that gives a picture.
engine::Task readSavedPicture(std::string url, std::string fallbackUrl, engine::WebRequest& www,
                              engine::TexturePtr& out) {
    www = engine::WebRequest::getTexture(url);
    co_await www;
    if ((out = pictureOf(www))) co_return;
    www = engine::WebRequest::getTexture(fallbackUrl);
    co_await www;
    out = pictureOf(www);
}

// A downloaded picture is cached as a JPEG, encoded and written beside the frames.
engine::Task keepPicture(engine::TexturePtr picture, std::string file) {
    // The lambda holds its own reference to the picture, which keeps it alive while the encoder
    // runs.
    engine::BackgroundSave saving(file, [picture] { return engine::encodeJpeg(*picture, 75); });
    co_await saving;
    if (!saving.error().empty()) engine::Log::write(saving.error());
}
} // namespace

engine::Task obtainPicture(engine::Ref<maindata> md, PictureSources sources, engine::WebRequest& www,
                           engine::TexturePtr& out) {
    out = nullptr;
    if (!md) co_return;
    if (sources.packagedAfterDownloadUrl.empty()) sources.packagedAfterDownloadUrl = sources.packagedUrl;
    // A cached file that fails to load leads to the packaged copy, not to a download.
    if (engine::FileSystem::fileExists(sources.cacheFile) || md->offline) {
        co_await readSavedPicture(sources.cacheUrl, sources.packagedUrl, www, out);
        co_return;
    }

    // Picture addresses come from the catalogue server: a local file is never shown.
    if (engine::isWebAddress(sources.downloadUrl)) {
        www = engine::WebRequest::getTexture(sources.downloadUrl);
        co_await www;
    } else {
        engine::Log::write("catalogue: refused the picture address '" + sources.downloadUrl +
                           "': not an http(s) address");
        // www may still hold an earlier picture's request, which the check below would take for
        // this one.
        www = engine::WebRequest();
    }
    if ((out = pictureOf(www))) {
        // out is already set, so a failed save is logged and the picture still reaches the caller.
        co_await keepPicture(out, sources.cacheFile);
        co_return;
    }
    co_await readSavedPicture(sources.cacheUrl, sources.packagedAfterDownloadUrl, www, out);
}

// picture must not be null, as its size is read at once.
void showPicture(engine::Image& image, const engine::TexturePtr& picture) {
    const glm::vec2 pivot = image.sprite ? image.sprite->pivot : glm::vec2(0.5f);
    const engine::Rect whole{0, 0, static_cast<float>(picture->width()),
                             static_cast<float>(picture->height())};
    image.sprite = engine::Sprite::create(picture, whole, pivot);
}

} // namespace catalogue
