#include "catalogue/view_content.h"

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/loader_slot.h"
#include "catalogue/picture_chain.h"
#include "catalogue/product_position.h"
#include "engine/core/log.h"
#include "engine/ui/app_actions.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hub/favourites.h"
#include "hub/storage_paths.h"
#include "platform/engine.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cctype>

namespace {
void setLabel(const maindata& md, std::size_t index, const std::string& text) {
    if (index < md.textObj.size() && md.textObj[index]) md.textObj[index]->text = text;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
} // namespace

void viewContent::onCreate() {
    MD = maindata::find("viewContent");
    if (!MD) return;
    engine::releaseUnusedAssets();
    detailImage = engine::findIncludingInactive("detailImage");
    detailNavigator = engine::findIncludingInactive("detailNavigator");
    if (!detailImage) engine::Log::write("viewContent: no scene object \"detailImage\"");
    if (!detailNavigator) engine::Log::write("viewContent: no scene object \"detailNavigator\"");
    catalogue::takeSlot(object(), MD->loadingContent.get(), "viewContent");

    engine::SceneObject* highlighted = nullptr;
    for (int k = 0; detailImage && k < detailImage->childCount(); ++k) {
        engine::SceneObject* slot = detailImage->child(k);
        slot->setActive(false);
        if (auto* image = slot->getComponent<engine::Image>()) image->sprite = MD->black;
        if (!detailNavigator) continue;
        if (engine::SceneObject* dot = detailNavigator->child(k)) {
            dot->setActive(false);
            if (dot->name() == "thumbDetailNav") highlighted = dot;
        }
    }
    if (highlighted) highlighted->setSiblingIndex(0);
    setLabel(*MD, 0, "");
    setLabel(*MD, 2, "");
    startTask(getProductPos());
}

engine::Task viewContent::getProductPos() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    showLoading(*md, true);

    Answer ids;
    co_await obtainAnswer(md, viewerProductIdsStep(*md), wwwData, ids);
    if (!md) co_return;
    if (ids) {
        md->productID = neighbourFor(splitPieces(ids.text, kFieldSep), md->productID, md->actionView);
    } else if (md->actionView == "next" || md->actionView == "prev") {
        // Without any id list there is no neighbour to go to: the shown product stays.
        engine::Log::write("viewContent: no product id list; staying on product " + md->productID);
    }
    md->actionView = "";

    for (auto& button : md->nextButton)
        if (button) button->setActive(false);
    showLoading(*md, false);
    startTask(getContentData());
}

namespace {
// The previous/next buttons are hidden while a product loads so that a second press can't start a
// second viewer; once this one is done (or has given up) they come back, or the user could never
// step to another product again.
void showNavigation(maindata& md) {
    for (auto& button : md.nextButton)
        if (button) button->setActive(true);
}
} // namespace

namespace {
// No product page needs more pictures than this; a record that lists more shows the first ones.
constexpr int kMostPictures = 24;

// The page may have fewer slots (or dots) than the product has pictures: the last plain child is
// copied until there is one per picture. The copies stay for the next products; a new viewer resets
// them with the others.
void growTo(engine::SceneObject* holder, int count, const std::string& highlightedName) {
    if (!holder || holder->childCount() == 0) return;
    engine::SceneObject* model = holder->child(holder->childCount() - 1);
    for (int k = holder->childCount() - 1; k >= 0; --k)
        if (holder->child(k)->name() != highlightedName) {
            model = holder->child(k);
            break;
        }
    // "Picture 4" gives "Picture 5", "Picture 6", ...
    std::string stem = model->name();
    while (!stem.empty() && (std::isdigit(static_cast<unsigned char>(stem.back())) || stem.back() == ' '))
        stem.pop_back();
    while (holder->childCount() < count) {
        const int index = holder->childCount();
        engine::instantiate(*model, holder).setName(stem + " " + std::to_string(index));
    }
}
} // namespace

void viewContent::fitPictureStrip(int pictures) {
    // The strip the scroll bar moves holds the slots; it must be as wide as the pictures shown,
    // one view-width each, so that the scroll bar's 0…1 spans exactly those pictures.
    if (!detailImage) return;
    engine::SceneObject* strip = detailImage->parent();
    engine::SceneObject* view = strip ? strip->parent() : nullptr;
    if (!strip || !view || !strip->rectTransform() || !view->rectTransform()) return;
    float width = view->rectTransform()->size().x;
    strip->rectTransform()->setSize(
        {width * static_cast<float>(std::max(1, pictures)), strip->rectTransform()->size().y});
}

namespace {
// The heart shows whether the product is a favourite (the favourites file is made when missing).
engine::Task showHeart(engine::Ref<maindata> md) {
    const std::string favName = hub::favouritesFileName(md->brand);
    if (!engine::FileSystem::fileExists(md->thumbTexPath + favName))
        if (auto made = engine::FileSystem::writeText(md->thumbTexPath + favName, hub::kFavouritesSentinel);
            !made)
            engine::Log::write(made.error);
    auto fav = engine::WebRequest::get(hub::fileInFolderUrl(md->offlinePath, favName));
    co_await fav;
    if (!md) co_return;
    if (!fav.failed() && !fav.text().empty() && md->loved) {
        const bool favourite = hub::isFavourite(fav.text(), md->productID);
        if (auto* notLoved = md->loved->child(0)) notLoved->setActive(!favourite);
        if (auto* isLoved = md->loved->child(1)) isLoved->setActive(favourite);
    }
}

// The page stays as it is: only the busy indicator goes and the navigation comes back.
void endWithoutDetail(maindata& md) {
    catalogue::showLoading(md, false);
    showNavigation(md);
}
} // namespace

engine::Task viewContent::getContentData() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    showLoading(*md, true);
    co_await showHeart(md);
    if (!md) co_return;

    if (!isSafeFileName(md->productID)) {
        engine::Log::write("viewContent: refused product id '" + md->productID +
                           "': it would leave the cache folder");
        endWithoutDetail(*md);
        co_return;
    }
    Answer detail;
    co_await obtainAnswer(md, productDetailStep(*md, md->productID), wwwData, detail);
    if (!md) co_return;
    ParseProblem problem;
    if (detail) record_ = parseDetail(detail.text, problem);
    if (!record_) {
        if (detail) engine::Log::write("viewContent: product " + md->productID + ": " + problem.reason);
        endWithoutDetail(*md);
        co_return;
    }
    showDetail(*md);
    showLoading(*md, false);
    startTask(getImageTexture());
}

void viewContent::showDetail(maindata& md) {
    setLabel(md, 0, upper(record_->title));
    setLabel(md, 2, record_->description);
    md.linksite = record_->link;
    if (static_cast<int>(record_->pictures.size()) > kMostPictures) {
        engine::Log::write("viewContent: product " + md.productID + " lists " +
                           std::to_string(record_->pictures.size()) + " pictures; the first " +
                           std::to_string(kMostPictures) + " are shown");
        record_->pictures.resize(kMostPictures);
    }
    const int n = static_cast<int>(record_->pictures.size());
    showPictureSlots(n);
    md.detailProductLength = n;
    fitPictureStrip(n);
    md.swipeValue = 1.0f / static_cast<float>(n - 1);
    md.posSC = 0.0001f;
    if (md.SC) md.SC->setValue(0.0001f);
    md.posSwipe = 0;
}

void viewContent::showPictureSlots(int pictures) {
    growTo(detailImage.get(), pictures, "");
    growTo(detailNavigator.get(), pictures, "thumbDetailNav");
    for (int k = 0; k < pictures; ++k) {
        if (detailImage)
            if (auto* slot = detailImage->child(k)) slot->setActive(true);
        if (detailNavigator)
            if (auto* dot = detailNavigator->child(k)) dot->setActive(true);
    }
}

bool viewContent::pictureSources(const maindata& md, int k, catalogue::PictureSources& sources) const {
    const std::string folder = "Product/" + md.productID + "/";
    const std::string& name = record_->pictures[static_cast<std::size_t>(k)];
    if (!catalogue::isSafeFileName(name)) {
        engine::Log::write("viewContent: refused picture name '" + name + "' of product " + md.productID +
                           ": it would leave the cache folder");
        return false;
    }
    const std::string cached = catalogue::cachedImageName(name);
    sources.cacheFile = md.thumbTexPath + folder + cached;
    sources.cacheUrl = hub::fileInFolderUrl(md.offlinePath, folder + cached);
    sources.downloadUrl = record_->pictureBase + name;
    sources.packagedUrl = hub::fileInFolderUrl(md.offlinePathSA, "Product/" + cached);
    return true;
}

engine::Task viewContent::getImageTexture() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    co_await engine::seconds(0.1);
    if (!md || !record_) co_return;
    if (md->SC2) md->SC2->setValue(0.9999f);
    showLoading(*md, true);

    const std::string temPath = md->thumbTexPath + "Product/" + md->productID + "/";
    for (int k = 0; k < md->detailProductLength && k < static_cast<int>(record_->pictures.size()); ++k) {
        if (auto made = engine::FileSystem::createFolder(temPath); !made) engine::Log::write(made.error);
        engine::Ref<engine::Image> Spr;
        if (detailImage)
            if (auto* slot = detailImage->child(k)) Spr = slot->getComponent<engine::Image>();
        PictureSources sources;
        if (!pictureSources(*md, k, sources)) continue;
        engine::TexturePtr picture;
        co_await obtainPicture(md, sources, www, picture);
        if (!md) co_return;
        if (picture && Spr) showPicture(*Spr, picture);
    }
    showLoading(*md, false);
    showNavigation(*md);
    engine::destroy(object());
}
