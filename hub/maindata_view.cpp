// The hub's view actions: the AR view, sound, turning placed content, show/hide, links.

#include "hub/maindata.h"

namespace {
/// Hides a scene object found by name, if there is one (active objects only, as the names are looked up).
void hideIfPresent(const char* name) {
    if (auto* o = engine::find(name)) o->setActive(false);
}
} // namespace

// Toggles the AR view: mnint is 1 while it is open. A stored "muncul" of 0 counts as not set and
// leaves the member's own value in force.
void maindata::createAR(int /*type*/) {
    if (int stored = engine::Settings::getInt("muncul"); stored != 0) muncul = stored;
    if (mnint == 1)
        closeArView();
    else
        openArView();
}

void maindata::closeArView() {
    hideIfPresent("popUpCancel");
    hideIfPresent("Preview");
    showMenu(0, true);
    showMenu(8, false);
    mnint = 0;
}

void maindata::openArView() {
    showMenu(0, false);
    show(offlineStatus2, false, "offlineStatus2");
    showMenu(8, true);
    hideIfPresent("Instruction2");
    hideIfPresent("SoundBtn");
    // The operation is called by name, so the loop first makes sure that this object carries a
    // LangGenerator. It runs only when "popUpLang" is found.
    if (engine::find("popUpLang")) {
        // The language selector belongs to another part of the app; it is reached by name.
        for (auto& c : object().components()) {
            if (c->typeInfo() && c->typeInfo()->is("LangGenerator")) {
                engine::callOperation(object(), "LangGenerator.closed", {});
                break;
            }
        }
    }
    mnint = 1;
    if (auto* head = engine::find("TextHead"); head && head->getComponent<engine::Text>())
        head->getComponent<engine::Text>()->setEnabled(true);
    else
        engine::Log::write("maindata.createAR: no text label 'TextHead' in the scene");
    // Menu 9 appears at the first opening. Storing 1 keeps it from showing again, in this run
    // through the member and in later ones through the setting createAR reads.
    if (muncul == 0) {
        showMenu(9, true);
        muncul = 1;
        engine::Settings::setInt("muncul", 1);
    }
}

// Without menu[0] nothing changes, not even the mute flag. A missing button is checked last, so
// the sound still switches and just the icons are left alone.
void maindata::soundOnOff(engine::Transform* volObj) {
    if (menu.empty() || !menu[0]) {
        engine::Log::write("maindata: 'menu[0]' is not set in the scene");
        return;
    }
    auto sources = menu[0]->getComponentsInChildren<engine::AudioSource>(true);
    mute = !mute;
    for (auto* s : sources) {
        s->setMute(mute);
        s->setVolume(mute ? 0.0f : 1.0f);
        s->setEnabled(!mute);
        // Played after the source is enabled again, since a disabled audio source can't be
        // expected to start.
        if (!mute) s->play();
    }
    if (auto* listener = menu[0]->getComponent<engine::AudioListener>()) listener->setEnabled(!mute);
    if (!volObj) {
        engine::Log::write("maindata.soundOnOff: no sound button given");
        return;
    }
    // Children 1 and 4 show "sound on", 2 and 5 "sound off".
    auto& button = volObj->object();
    for (int i : {1, 4})
        if (auto* c = button.child(i)) c->setActive(!mute);
    for (int i : {2, 5})
        if (auto* c = button.child(i)) c->setActive(mute);
}

// Moves placed content between two anchors of its image target: child 0 normally, child 1 when
// rotated. Content i belongs to marker i, so both lists must keep the same order.
void maindata::rotate90degree() {
    rotated = !rotated;
    const int anchor = rotated ? 1 : 0;
    for (std::size_t i = 0; i < listObjectRotate.size(); ++i) {
        engine::Transform* content = listObjectRotate[i].get();
        if (!content) continue;
        // The marker list may be shorter than the content list; content without a partner is
        // logged and stays where it is.
        engine::Transform* target = i < listMarkerRotate.size() ? listMarkerRotate[i].get() : nullptr;
        engine::SceneObject* holder = target ? target->object().child(anchor) : nullptr;
        if (!holder) {
            engine::Log::write("maindata.rotate90degree: placed content '" + content->object().path() +
                               "' has no image target with anchor " + std::to_string(anchor));
            continue;
        }
        content->object().setParent(holder);
        // Clearing the local transform after the change of parent makes the content take on the
        // anchor's own position, rotation and scale. The quaternion is the identity, with w first.
        content->setLocalPosition(glm::vec3(0));
        content->setLocalRotation(glm::quat(1, 0, 0, 0));
        content->setLocalScale(glm::vec3(1));
    }
}

// Like the three actions below, this accepts a null object and then does nothing.
void maindata::closeBtn(engine::SceneObject* obj) {
    if (obj) obj->setActive(false);
}

void maindata::deactiveObj(engine::SceneObject* obj) {
    if (obj) obj->setActive(false);
}

void maindata::openBtn(engine::SceneObject* obj) {
    if (obj) obj->setActive(true);
}

void maindata::destroyBtn(engine::SceneObject* obj) {
    if (obj) engine::destroy(*obj);
}

void maindata::openSiteLink() {
    openlink(linksite);
}

void maindata::openlink(std::string link) {
    engine::application().openUrl(link);
}
