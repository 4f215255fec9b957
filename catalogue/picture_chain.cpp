#include "catalogue/picture_chain.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "platform/file_system.h"

namespace catalogue {

namespace {
engine::TexturePtr pictureOf(const engine::WebRequest& r) {
    return r.failed() ? nullptr : r.texture();
}

} // namespace

engine::Task obtainPicture(engine::Ref<maindata> md, PictureSources sources, engine::WebRequest& www,
                           engine::TexturePtr& out) {
    out = nullptr;
    if (!md) co_return;
    if (sources.packagedAfterDownloadUrl.empty()) sources.packagedAfterDownloadUrl = sources.packagedUrl;

    if (engine::FileSystem::fileExists(sources.cacheFile) || md->offline) {
        www = engine::WebRequest::getTexture(sources.cacheUrl);
        co_await www;
        if ((out = pictureOf(www))) co_return;
        www = engine::WebRequest::getTexture(sources.packagedUrl);
        co_await www;
        out = pictureOf(www);
        co_return;
    }

    // Picture addresses come from the catalogue server: a local file is never shown.
    if (engine::isWebAddress(sources.downloadUrl)) {
        www = engine::WebRequest::getTexture(sources.downloadUrl);
        co_await www;
    } else {
        engine::Log::write("catalogue: refused the picture address '" + sources.downloadUrl +
                           "': not an http(s) address");
        www = engine::WebRequest();
    }
    if ((out = pictureOf(www))) {
        auto jpeg = engine::encodeJpeg(*out, 75);
        if (jpeg.empty()) co_return;
        if (auto wrote = engine::FileSystem::writeBytes(sources.cacheFile, jpeg); !wrote)
            engine::Log::write(wrote.error);
        co_return;
    }
    www = engine::WebRequest::getTexture(sources.cacheUrl);
    co_await www;
    if ((out = pictureOf(www))) co_return;
    www = engine::WebRequest::getTexture(sources.packagedAfterDownloadUrl);
    co_await www;
    out = pictureOf(www);
}

void showPicture(engine::Image& image, const engine::TexturePtr& picture) {
    const glm::vec2 pivot = image.sprite ? image.sprite->pivot : glm::vec2(0.5f);
    const engine::Rect whole{0, 0, static_cast<float>(picture->width()),
                             static_cast<float>(picture->height())};
    image.sprite = engine::Sprite::create(picture, whole, pivot);
}

} // namespace catalogue
