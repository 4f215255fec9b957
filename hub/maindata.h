#pragma once
// maindata: the main data hub of the main scene, on the scene object "MainData". It holds what the
// app's components share (storage folders, the connectivity flag, the catalogue's state, the screens
// and notices, the loader templates, the placed AR content) and performs the interface actions that
// buttons bind to. Components find it through the object "MainData" or through `current`.
//
// On creation: `current`, menu[0] shown, brand "1", the storage folders (storage_paths.h), the version
// reset, and the cache folder created. From the first frame on, the network is probed 1 s later and
// then every 10 s (the address and marker text come from the deployment settings); a probe never
// stalls a frame.
//
// Screens by index of `menu`: 0 main interface root (carries the audio listener; its descendants the
// interface's audio sources), 1 catalogue entry, 2 catalogue frame, 3 catalogue header, 4 product
// list, 5 product detail, 6 extra catalogue screen, 7 unused here, 8 AR view root, 9 AR instructions.
//
// Fields the scene leaves empty are logged (naming the field) when an action needs them.

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "platform/engine.h"
#include "platform/http_probe.h"

#include <string>
#include <string_view>
#include <vector>

class maindata : public engine::Component {
  public:
    // --- shared state, in the design's order ---
    bool offline = false;  ///< network judged unreachable (the probe; catalogue loaders on a failure)
    bool favorite = false; ///< the catalogue shows the favourites instead of a category
    /// From a frame with exactly one touch until that touch ends, counted while the AR view is open.
    static inline bool touchBoolean = false;
    bool rotated = false; ///< placed content hangs under the 90-degree anchor of its target

    engine::SpritePtr black;                        ///< placeholder of image slots before thumbnails arrive
    engine::Ref<engine::Dropdown> DropDownObj;      ///< 0 all products, 1 favourites, n + 2 categoriesId[n]
    std::vector<engine::Ref<engine::Text>> textObj; ///< labels of the product detail screen
    engine::Ref<engine::Scrollbar> sc;              ///< scroll bar of the product list
    engine::Ref<engine::ScrollRect> sr;             ///< the product list; its first child holds the tiles
    engine::Ref<engine::Scrollbar> SC;              ///< detail image strip
    engine::Ref<engine::Scrollbar> SC2;             ///< second bar of the detail screen

    int posData = 0;     ///< index of the selected product (its button's name)
    int ObjectCount = 0; ///< products in the current list
    int page = 0;        ///< zero-based page of the product list
    int detailProductLength = 0;
    int posSwipe = 0;
    int pilihObjcategory = 0; ///< designs placed in the composer
    float timeOut = 0;
    float swipeValue = 0;
    float posSC = 0;
    /// Touch timer of the design composer: reset to 0 on every frame with exactly one touch.
    static inline float touchCount = 0;
    std::string actionView;        ///< "next" or "prev" for the detail loader
    std::string pathContentBundle; ///< signed address of the content being fetched
    std::vector<std::string> categoriesId;

    std::string thumbTexPath;   ///< writable cache folder, ends in "/"
    std::string cachePath;      ///< stamp folder
    std::string productID;      ///< the selected product's id
    std::string filterCategory; ///< "" for all categories
    std::string offlinePath;    ///< thumbTexPath as a URL
    std::string offlinePathSA;  ///< URL of the packaged resources folder
    std::string session;
    std::string brand;
    std::string pilihcategory;
    std::string version; ///< the version text this build expects in the stored setting "version"
    std::string linksite;

    engine::Ref<engine::Transform> contentBundleLoader; ///< template of the bundle downloader
    engine::Ref<engine::Transform> uidownloadlist;
    engine::Ref<engine::Transform> wwwObjData;  ///< template of the product-list loader
    engine::Ref<engine::Transform> wwwViewData; ///< template of the product-detail loader
    engine::Ref<engine::Transform> wwwObjData2; ///< template of the favourites loader
    engine::Ref<engine::Transform> loadingParent;
    engine::Ref<engine::Transform> loadingContent;
    std::vector<engine::Ref<engine::Transform>> listObjectRotate; ///< placed AR content
    std::vector<engine::Ref<engine::Transform>> listMarkerRotate; ///< the image target of each, same index

    engine::Ref<engine::SceneObject> logoMorvik;
    engine::Ref<engine::SceneObject> LoadingStatus;
    std::vector<engine::Ref<engine::SceneObject>> menu;
    engine::Ref<engine::SceneObject> offlineStatus;  ///< driven by the connectivity check only
    engine::Ref<engine::SceneObject> offlineStatus2; ///< also hidden when the AR view opens
    engine::Ref<engine::SceneObject> pagination;
    engine::Ref<engine::SceneObject> loved; ///< child 0: not a favourite, child 1: a favourite
    std::vector<engine::Ref<engine::SceneObject>> nextButton;
    engine::Ref<engine::SceneObject> browseCategory;
    engine::Ref<engine::SceneObject> CanvasRocketGame;
    engine::Ref<engine::SceneObject> CanvasSolarSystem;
    engine::Ref<engine::SceneObject> CanvasAstronautClimbing;
    engine::Ref<engine::SceneObject> CanvasUISnowmanGame;
    engine::Ref<engine::SceneObject> joystick;

    /// The hub of the running main scene (false once it is gone).
    static inline engine::Ref<maindata> current;
    /// How components find the hub: the component on the scene object "MainData" (inactive ones
    /// too), else `current`. Null when there is none, with a log line on behalf of `who` (none when
    /// `who` is empty).
    static maindata* find(std::string_view who);

    // --- interface actions ---
    /// Catalogue screens: 0 entry, 1 load the list, 2 back to the list, 3 other screen; others do nothing.
    void openMenu(int menuOpt);
    /// brand := the object's name; the category drop-down goes back to entry 0.
    void brandButton(engine::SceneObject* obj);
    /// Opens the product named by the button (a decimal id; anything else is logged and ignored).
    void viewContent(engine::SceneObject* btn);
    /// Shows the next product (0) or the previous one (any other value).
    void nextObj(int typeBtn);
    /// Mutes or unmutes every audio source under menu[0]; volObj's children show the state.
    void soundOnOff(engine::Transform* volObj);
    /// Applies the category drop-down's value.
    void changeCategory();
    /// Goes to the page whose one-based number is the label's text (a decimal; else logged and ignored).
    void pageButton(engine::Text* txt);
    /// Opens linksite in the system browser.
    void openSiteLink();
    /// Moves all placed content to the other anchor of its target (destroyed entries are skipped).
    void rotate90degree();
    /// Starts the favourite toggle of productID.
    engine::TaskHandle lovedBtn();
    void closeBtn(engine::SceneObject* obj);
    void deactiveObj(engine::SceneObject* obj);
    void openBtn(engine::SceneObject* obj);
    void destroyBtn(engine::SceneObject* obj);
    /// Opens an http or https link in the system browser; other schemes are refused and logged.
    void openlink(std::string link);
    /// Opens the AR view when it is closed and closes it when it is open; the argument is ignored.
    void createAR(int type);
    /// Starts one connectivity probe; its answer sets `offline` and the notices when it arrives.
    void checkwww();
    /// Starts a GET of the page; once done, its result() is the first 80 characters (NUL-padded) or "".
    engine::HttpProbe GetHtmlFromUri(const std::string& resource);

    bool isMuted() const { return mute; }
    bool isArViewOpen() const { return mnint == 1; }

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

  private:
    friend struct HubDescription;

    void setUpStorage();
    void resetOnNewVersion();
    engine::Task probeEveryTenSeconds();
    engine::Task probeOnce();
    void applyProbe(const std::string& result);
    engine::Task toggleFavourite();
    void startLoader(const engine::Ref<engine::Transform>& loader, const char* field);
    /// Shows or hides a referenced object; an empty reference is logged.
    void show(const engine::Ref<engine::SceneObject>& o, bool on, const char* field);
    void showMenu(int index, bool on);
    void openArView();
    void closeArView();
    /// The product list from its first page, in `category` ("" for all), by the loader given.
    void listFirstPage(std::string category, const engine::Ref<engine::Transform>& loader, const char* field);
    /// The heart: child 0 of `loved` when not a favourite, child 1 when one.
    void showLoved(bool favourite);

    bool mute = false;
    int mnint = 0;
    int muncul = 0;
    std::vector<std::string> dataAllwww;
    bool probeAddressMissingLogged_ = false;
    std::vector<std::string_view> missingReported_; // scene fields show() found unset and said so
};
