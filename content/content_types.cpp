/*
 * Tells the type registry which names stand for the AR content components, their fields and their
 * operations. registerContentTypes runs the two groups of ContentDescription, where each entry
 * ties a string to a member pointer: a member can be renamed in C++ while its string has to stay
 * as the scene files spell it. None of these types is in bundleContentTypes, so a bundle may not
 * build them.
 */
#include "content/content_types.h"

#include "content/api_get_file_sample.h"
#include "content/apps_version.h"
#include "content/check_available_assets.h"
#include "content/default_trackable_event_handler_vestro.h"
#include "content/download_content_bundle.h"
#include "content/downloaderlistsize.h"
#include "content/get_asset_data.h"
#include "content/get_token_url.h"
#include "content/scan_hint.h"
#include "content/virtual_data_manager.h"

// The content types in two groups; a friend of the types that keep fields a scene sets private.
struct ContentDescription {
    // Addresses, versions and the asset check: what talks to the back end.
    static void services(engine::TypeRegistry& r) {
        r.type<GetTokenURL>("GetTokenURL")
            .field("pathstring", &GetTokenURL::pathstring)
            .field("logDevice", &GetTokenURL::logDevice);
        // These fields are private and reached through the friend declaration in AppsVersion. The
        // value names of _Staging are listed in EnumNames in apps_version.h, where a new stage
        // needs its entry too.
        r.type<AppsVersion>("AppsVersion")
            .field("_Staging", &AppsVersion::_Staging)
            .field("_VersionPentlangAPI", &AppsVersion::_VersionPentlangAPI)
            .field("_VersionGetFileAPI", &AppsVersion::_VersionGetFileAPI)
            .field("_VersionText", &AppsVersion::_VersionText)
            .field("_UIText", &AppsVersion::_UIText)
            .operation("SetVersion", &AppsVersion::SetVersion);
        r.type<APIGetFileSample>("APIGetFileSample")
            .field("developmentHost", &APIGetFileSample::developmentHost)
            .field("samplePaths", &APIGetFileSample::samplePaths)
            .operation("GetAPIData", &APIGetFileSample::GetAPIData);
        // The CheckConnection operation repeats the check with the urls and dateModified already
        // held and asks for no new address. A TmpNameFile set by a scene lasts until the tracking
        // handler sets its own on the next find.
        r.type<checkAvailableAssets>("checkAvailableAssets")
            .field("MD", &checkAvailableAssets::MD)
            .field("TmpNameFile", &checkAvailableAssets::_TmpNameFile)
            .field("urls", &checkAvailableAssets::urls)
            .field("dateModified", &checkAvailableAssets::dateModified)
            .operation("downloadAssets", &checkAvailableAssets::downloadAssets)
            .operation("CheckConnection", &checkAvailableAssets::CheckConnection);
    }

    // The print targets and the download of their content.
    static void targets(engine::TypeRegistry& r) {
        // downloader is run-time state that downloadContentBundle switches on and off; the other
        // three are scene settings, and the order of otherObject matters because it is read by
        // index.
        r.type<DefaultTrackableEventHandlerVestro>("DefaultTrackableEventHandlerVestro")
            .field("otherObject", &DefaultTrackableEventHandlerVestro::otherObject)
            .field("showCat", &DefaultTrackableEventHandlerVestro::showCat)
            .field("downloader", &DefaultTrackableEventHandlerVestro::downloader)
            .field("posCat", &DefaultTrackableEventHandlerVestro::posCat);
        r.type<getAssetData>("getAssetData")
            .field("menuAR", &getAssetData::menuAR)
            .field("listMarker", &getAssetData::listMarker)
            .field("datamarker", &getAssetData::datamarker)
            .field("newmarker", &getAssetData::newmarker);
        r.type<VirtualDataManager>("VirtualDataManager")
            .field("LoadingPanel", &VirtualDataManager::LoadingPanel);
        // timeCount is the running count that onFrame raises to kFinishedLinger once the text
        // reads 100%, so a starting value above zero shortens how long the finished row stays.
        r.type<downloadContentBundle>("downloadContentBundle")
            .field("timeCount", &downloadContentBundle::timeCount)
            .operation("checkOffline", &downloadContentBundle::checkOffline);
        r.type<downloaderlistsize>("downloaderlistsize").field("y", &downloaderlistsize::y);
        r.type<ScanHint>("ScanHint").field("targets", &ScanHint::targets).field("hint", &ScanHint::hint);
    }
};

void registerContentTypes(engine::TypeRegistry& r) {
    ContentDescription::services(r);
    ContentDescription::targets(r);
}
