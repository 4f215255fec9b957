/*
 * Describes the hub and the start-up components to the type registry, so scene files can fill
 * their fields and buttons can call their operations by name. registerHubTypes is the entry point:
 * it runs hub, which passes one builder through six groups of maindata members, then startUp for
 * the four smaller types. A member missing from these lists has no name a scene file could use.
 * HubDescription must stay at global scope under this name, because the friend declaration in
 * maindata names exactly that struct; inside an unnamed namespace it would lose access to the
 * private fields.
 */
#include "hub/hub_types.h"

#include "hub/load_screen.h"
#include "hub/maindata.h"
#include "hub/obb_extractor.h"
#include "hub/splash.h"
#include "hub/splash_screen.h"

// The hub's description in the order of its members, in groups; a friend of maindata and splash,
// which keep some of the fields a scene sets private.
struct HubDescription {
    using Builder = engine::TypeBuilder<maindata>;

    // The switches and the widgets the screens share.
    static void sharedState(Builder& t) {
        // mute is private in maindata and reachable here only through the friendship. The statics
        // touchBoolean and current are not listed: the address of a static member is an ordinary
        // pointer, not a pointer to member like the ones used here.
        t.field("offline", &maindata::offline)
            .field("favorite", &maindata::favorite)
            .field("rotated", &maindata::rotated)
            .field("mute", &maindata::mute)
            .field("black", &maindata::black)
            .field("DropDownObj", &maindata::DropDownObj)
            .field("textObj", &maindata::textObj)
            .field("sc", &maindata::sc)
            .field("sr", &maindata::sr)
            .field("SC", &maindata::SC)
            .field("SC2", &maindata::SC2);
    }

    // Positions, counts and timers of the catalogue, the AR view and the composer.
    static void counters(Builder& t) {
        // mnint and muncul are private too. mnint is more than a counter: isArViewOpen() reports
        // the AR view as open exactly when it is 1, so a value set by a scene also decides that
        // answer. touchCount is static and therefore not in the list.
        t.field("posData", &maindata::posData)
            .field("ObjectCount", &maindata::ObjectCount)
            .field("page", &maindata::page)
            .field("detailProductLength", &maindata::detailProductLength)
            .field("posSwipe", &maindata::posSwipe)
            .field("mnint", &maindata::mnint)
            .field("muncul", &maindata::muncul)
            .field("pilihObjcategory", &maindata::pilihObjcategory)
            .field("timeOut", &maindata::timeOut)
            .field("swipeValue", &maindata::swipeValue)
            .field("posSC", &maindata::posSC);
    }

    // Addresses, folders, ids and the catalogue's choices.
    static void texts(Builder& t) {
        // maindata::onCreate assigns brand, thumbTexPath, cachePath, offlinePath and offlinePathSA
        // itself, whatever they held before. version is different: onCreate compares it with the
        // stored setting of the same name, and a mismatch resets the stored settings, so the text
        // given for it matters.
        t.field("actionView", &maindata::actionView)
            .field("pathContentBundle", &maindata::pathContentBundle)
            .field("categoriesId", &maindata::categoriesId)
            .field("thumbTexPath", &maindata::thumbTexPath)
            .field("cachePath", &maindata::cachePath)
            .field("productID", &maindata::productID)
            .field("filterCategory", &maindata::filterCategory)
            .field("offlinePath", &maindata::offlinePath)
            .field("offlinePathSA", &maindata::offlinePathSA)
            .field("session", &maindata::session)
            .field("brand", &maindata::brand)
            .field("pilihcategory", &maindata::pilihcategory)
            .field("version", &maindata::version)
            .field("linksite", &maindata::linksite);
    }

    // The loader templates and the placed AR content.
    static void templates(Builder& t) {
        // listObjectRotate and listMarkerRotate are parallel lists: entry n of the second is the
        // image target of entry n of the first, so a scene that fills them has to keep both in the
        // same order.
        t.field("contentBundleLoader", &maindata::contentBundleLoader)
            .field("uidownloadlist", &maindata::uidownloadlist)
            .field("wwwObjData", &maindata::wwwObjData)
            .field("wwwViewData", &maindata::wwwViewData)
            .field("wwwObjData2", &maindata::wwwObjData2)
            .field("loadingParent", &maindata::loadingParent)
            .field("loadingContent", &maindata::loadingContent)
            .field("listObjectRotate", &maindata::listObjectRotate)
            .field("listMarkerRotate", &maindata::listMarkerRotate);
    }

    // The screens, notices and game canvases the hub shows and hides.
    static void screens(Builder& t) {
        // The position in menu carries meaning. onCreate shows menu[0], and onFrame tracks touches
        // only while menu[8] is active, so inserting or reordering entries in a scene changes
        // which screen the code acts on. The connectivity check logs an unset offlineStatus or
        // offlineStatus2 once and carries on.
        t.field("logoMorvik", &maindata::logoMorvik)
            .field("LoadingStatus", &maindata::LoadingStatus)
            .field("menu", &maindata::menu)
            .field("offlineStatus", &maindata::offlineStatus)
            .field("offlineStatus2", &maindata::offlineStatus2)
            .field("pagination", &maindata::pagination)
            .field("loved", &maindata::loved)
            .field("nextButton", &maindata::nextButton)
            .field("browseCategory", &maindata::browseCategory)
            .field("CanvasRocketGame", &maindata::CanvasRocketGame)
            .field("CanvasSolarSystem", &maindata::CanvasSolarSystem)
            .field("CanvasAstronautClimbing", &maindata::CanvasAstronautClimbing)
            .field("CanvasUISnowmanGame", &maindata::CanvasUISnowmanGame)
            .field("joystick", &maindata::joystick);
    }

    // The interface actions buttons bind to.
    static void operations(Builder& t) {
        // The signatures differ: some take nothing, others an int, a string, a scene object, a
        // transform or a text label, and lovedBtn returns a task handle instead of void. A changed
        // parameter list still compiles here if the builder accepts it, but the bindings in scene
        // files have to be checked by hand. GetHtmlFromUri is public but not offered to buttons.
        t.operation("openMenu", &maindata::openMenu)
            .operation("brandButton", &maindata::brandButton)
            .operation("viewContent", &maindata::viewContent)
            .operation("nextObj", &maindata::nextObj)
            .operation("soundOnOff", &maindata::soundOnOff)
            .operation("changeCategory", &maindata::changeCategory)
            .operation("pageButton", &maindata::pageButton)
            .operation("openSiteLink", &maindata::openSiteLink)
            .operation("rotate90degree", &maindata::rotate90degree)
            .operation("lovedBtn", &maindata::lovedBtn)
            .operation("closeBtn", &maindata::closeBtn)
            .operation("deactiveObj", &maindata::deactiveObj)
            .operation("openBtn", &maindata::openBtn)
            .operation("destroyBtn", &maindata::destroyBtn)
            .operation("openlink", &maindata::openlink)
            .operation("createAR", &maindata::createAR)
            .operation("checkwww", &maindata::checkwww);
    }

    static void hub(engine::TypeRegistry& r) {
        // The groups take this builder by reference, so they all extend the one description of
        // maindata rather than each starting its own.
        Builder t = r.type<maindata>("maindata");
        sharedState(t);
        counters(t);
        texts(t);
        templates(t);
        screens(t);
        operations(t);
    }

    // The start-up types are small enough to be described in one chain each, without groups.
    static void startUp(engine::TypeRegistry& r) {
        r.type<splash>("splash")
            .field("popImage", &splash::popImage)
            .field("animator", &splash::animator)
            .operation("load", &splash::load)
            .operation("OnExtractFinish", &splash::OnExtractFinish);
        r.type<ObbExtractor>("ObbExtractor").operation("isExtractedObb", &ObbExtractor::isExtractedObb);
        // Registered by name alone, with no fields or operations for a scene file to refer to.
        r.type<SplashScreen>("SplashScreen");
        r.type<loadScreen>("loadScreen").operation("LoadStart", &loadScreen::LoadStart);
    }
};

void registerHubTypes(engine::TypeRegistry& r) {
    HubDescription::hub(r);
    HubDescription::startUp(r);
}
