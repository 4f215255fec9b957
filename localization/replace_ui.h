#pragma once
// ReplaceUI: on a localised text label. Each time the label's object is enabled it takes the text
// for its key from the language file of the stored "language" ("InfoData/vestro_" + language + "_ui")
// and, for arabic, persian and hebrew, prepares it for right-to-left display first.
//
// A missing language file, a file without a "ui" list, a missing key or malformed JSON leaves the
// label's text as it was and logs one line naming the label, the language and the key.

#include "engine/ui/text_style.h"
#include "platform/engine.h"

#include <optional>
#include <string>

class ReplaceUI : public engine::Component {
  public:
    std::string key;                  ///< text key of this label
    engine::TextStylePtr arabicStyle; ///< its font size is set for right-to-left languages
    std::string CurentLanguage;       ///< the language last applied
    std::string persistentpath;       ///< kept from the design; nothing reads it
    std::string getpersistentpath;    ///< kept from the design; nothing reads it
    std::string textTmpUi;            ///< the text last applied
    std::string QData;                ///< kept from the design; nothing reads it

    /// Fills the label from the stored language's file (see above).
    void ReplaceTextComponent();
    /// Sizes arabicStyle for the screen and puts value, converted for right-to-left display, in textTmpUi.
    void SetRTL(const std::string& value);

    void onEnable() override { ReplaceTextComponent(); }
};

namespace engine {
class RtlConverter;
}

/// The runtime's right-to-left converter (it keeps scratch buffers between calls: main thread only).
engine::RtlConverter& rtlConverter();

/// True for the languages whose texts are written right to left.
bool isRightToLeftLanguage(const std::string& language);

/// The stored language ("english" when none is stored).
std::string storedLanguage();

/// The text for `key` in that language's file, ready to show (right-to-left languages converted
/// for display); nothing when the file, its "ui" list or the key is missing, with `why` saying which.
std::optional<std::string> uiText(const std::string& language, const std::string& key, std::string& why);
