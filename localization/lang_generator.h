#pragma once
// LangGenerator: the language selector, on the scene object "MainData" next to the hub.
//
// The language in force lives in three places that every operation below brings back into
// agreement: the stored setting "language", `AlihBahasa`, and the name of the button that holds the
// selection marker `roudedObj` (the marker is renamed after the button it sits in). Between a tap on a
// language button and the confirmation, the marker alone shows the tentative choice.
//
// Each child of `ParentDummyObjBtn` is a language button named after its language (the name of its
// file "InfoData/vestro_<name>_ui"); a button holds no children other than the marker, since a button
// with a child counts as already chosen.
//
// The stored "starts" is 1 once the first-run instruction `inst` has been shown.

#include "engine/ui/canvas.h"
#include "platform/engine.h"

#include <map>
#include <string>

class LangGenerator : public engine::Component {
  public:
    std::map<std::string, std::string> DataLanguange; ///< kept from the design; nothing reads it
    int starts = 0;                                   ///< copy of the stored "starts"
    std::string DataJsonLang;                         ///< kept from the design; nothing reads it
    std::string token = "202001011200";               ///< kept from the design; nothing reads it
    float widthText = 0;                              ///< kept from the design; nothing reads it
    static inline std::string skipText;               ///< kept from the design; nothing reads it

    engine::Ref<engine::Canvas> cnvs;                 ///< the canvas whose ReplaceUI labels are refreshed
    std::string AlihBahasa;                           ///< the language in force
    engine::Ref<engine::SceneObject> inst;            ///< first-run instruction, shown once
    engine::Ref<engine::SceneObject> popup;           ///< the language pop-up
    engine::Ref<engine::SceneObject> load;            ///< busy indicator, hidden once a language is applied
    engine::Ref<engine::Transform> ParentDummyObjBtn; ///< parent of the language buttons
    engine::Ref<engine::Transform> roudedObj;         ///< the selection marker

    /// Restores the stored language ("english" when it has 3 characters or fewer) and applies it.
    void GetBtnLang();
    /// A tentative choice: the marker moves into btn unless btn already has a child.
    void roundedFunction(engine::Transform* btn);
    /// Applies the marker's language, or just closes the pop-up when it is the one in force.
    void gantibahasa(std::string bahasa);
    /// Puts the marker back on the language in force and hides the pop-up.
    void closed();
    /// Stores language Negara and refreshes every active localised label under cnvs.
    void callLanguage(std::string Negara);
    /// One connectivity probe (its outcome does not matter), then callLanguage(bahasa).
    engine::Task checkkoneksi(std::string bahasa);
    /// Asks the location service for the country: "turki" for Turkey, "english" otherwise.
    engine::Task checkdefault(std::string bahasa);

    void onCreate() override;
    void onStart() override { GetBtnLang(); }

  private:
    /// Makes the marker a child of button at local position 0, named after it.
    void moveMarkerTo(engine::Transform& button, bool resetScale);
    void moveMarkerToLanguage(const std::string& language);
    void readStarts();
};
