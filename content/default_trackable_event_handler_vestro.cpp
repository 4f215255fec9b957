/*
 * Shows and hides an image target's content as tracking finds and loses the print. onCreate
 * subscribes to the ImageTarget's events; OnTrackingFound names the content, starts the request
 * through checkAvailableAssets and then shows what is already there, while OnTrackingLost hides it
 * again. The number of children is the sign of a running download, read here and in
 * checkAvailableAssets. The category button and logo belong to the hub and are shared by the
 * targets, so showCategory also follows the enabling and disabling of this component.
 */
#include "content/default_trackable_event_handler_vestro.h"

#include "content/check_available_assets.h"
#include "content/content_names.h"
#include "content/tracked_parts.h"
#include "engine/core/scene_file.h"
#include "hub/maindata.h"

namespace {
constexpr int kDownloaderChild = 2;

// Holds only for a target built with two children: a third prepared child would read as a download
// without end, and carsAction would wait on it for good. A true result also means
// child(kDownloaderChild) exists, so callers do not test it.
bool downloading(const engine::SceneObject& target) {
    return target.childCount() == 3;
}

engine::SceneObject* entry(const std::vector<engine::Ref<engine::Transform>>& list, std::size_t i) {
    return i < list.size() && list[i] ? &list[i]->object() : nullptr;
}
} // namespace

void DefaultTrackableEventHandlerVestro::onCreate() {
    _imageTarget = getComponent<engine::ImageTarget>();
    if (!_imageTarget) {
        engine::Log::write("DefaultTrackableEventHandlerVestro: '" + object().path() +
                           "' has no ImageTarget");
        return;
    }
    // Subscribed here rather than in onStart because a found event can arrive before onStart;
    // onDestroy removes both by the same key.
    _imageTarget->targetFound.add(this, [this] { OnTrackingFound(); });
    _imageTarget->targetLost.add(this, [this] { OnTrackingLost(); });
}

void DefaultTrackableEventHandlerVestro::onDestroy() {
    if (_imageTarget) {
        _imageTarget->targetFound.remove(this);
        _imageTarget->targetLost.remove(this);
    }
}

void DefaultTrackableEventHandlerVestro::onStart() {
    hub();
    c_AA = getComponent<checkAvailableAssets>();
}

bool DefaultTrackableEventHandlerVestro::hub() {
    if (!MD) MD = maindata::find("DefaultTrackableEventHandlerVestro");
    return static_cast<bool>(MD);
}

void DefaultTrackableEventHandlerVestro::OnTrackingFound() {
    engine::SceneObject& target = object();
    // Found events come first in a frame, so a target found in its scene's first frame is here
    // before onStart.
    if (!c_AA) c_AA = getComponent<checkAvailableAssets>();
    hub();

    if (c_AA) {
        // downloadAssets reads the name, so it is set first.
        c_AA->setTmpNameFile(content::contentName(target.name()));
        c_AA->downloadAssets();
    } else {
        engine::Log::write("DefaultTrackableEventHandlerVestro: '" + target.path() +
                           "' has no checkAvailableAssets");
    }
    showCategory(true);
    showContent(target);
    if (target.name() == "Siren_Wagon_Frenzy") startTask(carsAction());
    if (target.name() == "The_Merry_Eggling") resetEggling();
}

void DefaultTrackableEventHandlerVestro::showContent(engine::SceneObject& target) {
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* anchor = target.child(i);
        if (anchor && anchor->childCount() > 0 && !anchor->child(0)->activeSelf())
            anchor->child(0)->setActive(true);
    }
    if (downloading(target))
        if (auto* percent = target.child(kDownloaderChild)->child(0)) percent->setActive(true);

    content::setRenderersEnabled(target, true);
    // Has to follow the line above, which would switch these renderers back on.
    if (auto* second = target.child(1); second && second->name().find("cylinder") != std::string::npos)
        content::setOwnRenderersEnabled(target, false);
    content::setCollidersEnabled(target, true);

    if (auto* c0 = target.child(0)) c0->setActive(true);
    if (auto* c1 = target.child(1)) c1->setActive(true);
}

void DefaultTrackableEventHandlerVestro::resetEggling() {
    if (auto* character = entry(otherObject, 0)) {
        // The glm constructor takes w first, so this is the identity rotation.
        character->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        character->transform().setLocalPosition({0, 0, 0});
    }
    auto* behaviour = entry(otherObject, 1);
    if (!behaviour) return;
    // The character behaviour belongs to the content; it is reached through its registered field.
    for (auto& c : behaviour->components()) {
        if (c->typeName() != "dinocontroller") continue;
        // A field that cannot be set is logged, and the found event carries on.
        try {
            engine::SceneFile::setField(runtime(), *c, "startInteractive", false);
        } catch (const std::exception& e) {
            engine::Log::write(std::string("DefaultTrackableEventHandlerVestro: ") + e.what());
        }
    }
}

void DefaultTrackableEventHandlerVestro::showCategory(bool show) {
    if (!showCat || !hub()) return;
    if ((posCat == 1 || posCat == 2) && MD->browseCategory) {
        MD->browseCategory->setActive(show);
        // The button's first child carries the category in its object name, so posCat 2 names it
        // 2.
        if (auto* label = MD->browseCategory->child(0); label && show) label->setName(std::to_string(posCat));
    } else if (posCat == 3 && MD->logoMorvik) {
        MD->logoMorvik->setActive(show);
    } else if (show && posCat >= 1 && posCat <= 3) {
        // Reached when the hub's object for this category is missing; posCat 0 stays silent, and
        // so does hiding.
        engine::Log::write("DefaultTrackableEventHandlerVestro: '" + object().name() + "' shows category " +
                           std::to_string(posCat) + " but the hub's browseCategory or logoMorvik is not set");
    }
}

// The category button and logo live in the interface, outside the AR view: they go with the view
// when it closes and come back with it while the print is still in view.
void DefaultTrackableEventHandlerVestro::onEnable() {
    if (_imageTarget && _imageTarget->isTracked()) showCategory(true);
}

void DefaultTrackableEventHandlerVestro::onDisable() {
    // Only a print in view takes the shared button away, so closing an untracked target does not
    // hide it for another one.
    if (MD && _imageTarget && _imageTarget->isTracked()) showCategory(false);
}

void DefaultTrackableEventHandlerVestro::OnTrackingLost() {
    engine::SceneObject& target = object();
    showCategory(false);
    content::setRenderersEnabled(target, false);
    content::setCollidersEnabled(target, false);
    if (auto* c0 = target.child(0)) c0->setActive(false);
    if (target.childCount() > 1) target.child(1)->setActive(false);
    if (downloading(target))
        if (auto* percent = target.child(kDownloaderChild)->child(0)) percent->setActive(false);
}

engine::Task DefaultTrackableEventHandlerVestro::carsAction() {
    engine::SceneObject* parent = entry(otherObject, 1);
    engine::SceneObject* wallTemplate = entry(otherObject, 2);
    if (!parent || !wallTemplate) {
        engine::Log::write(
            "DefaultTrackableEventHandlerVestro: carsAction needs otherObject 1 (the wall's parent) "
            "and 2 (the wall's template)");
        co_return;
    }
    if (parent->childCount() > 0) {
        // Out of the physics world at once: the old wall goes at the end of the frame, and its
        // bricks would otherwise push the new wall's (built in the same place) apart.
        parent->child(0)->setActive(false);
        engine::destroy(*parent->child(0));
    }
    engine::SceneObject& made = engine::instantiate(*wallTemplate, parent);
    made.transform().resetLocalPose();
    // Another find during the waits below destroys this wall; the Ref then tests false and the
    // task leaves it alone.
    engine::Ref<engine::SceneObject> wall(made);

    engine::SceneObject& target = object();
    // Chosen before the wait: a print with a running download lets its wall fall 0.8 s after the
    // downloader object is gone, one without after 1.5 s.
    const double delay = downloading(target) ? 0.8 : 1.5;
    while (downloading(target))
        co_await engine::nextFrame();
    co_await engine::seconds(delay);

    engine::SceneObject* anchor = target.child(0);
    // The anchor stays empty after a failed download, and a new download may have begun during the
    // delay; in both cases gravity is not switched on.
    if (wall && anchor && anchor->childCount() > 0 && !downloading(target)) content::enableGravity(*wall);
}
