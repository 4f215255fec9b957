#include "localization/replace_ui.h"

#include "engine/ui/text.h"
#include "localization/pentlang_data.h"
#include "localization/text_resources.h"
#include "platform/rtl_text.h"

#include <cmath>
#include <memory>

bool isRightToLeftLanguage(const std::string& language) {
    return language == "arabic" || language == "persian" || language == "hebrew";
}

namespace {
// The converter keeps scratch buffers between calls; one per runtime, used on the main thread only.
engine::RtlConverter& rtlConverter() {
    auto& rt = engine::runtime();
    if (auto* c = rt.service<engine::RtlConverter>()) return *c;
    rt.setService(std::make_shared<engine::RtlConverter>());
    return *rt.service<engine::RtlConverter>();
}
} // namespace

void ReplaceUI::ReplaceTextComponent() {
    std::string language = engine::Settings::getString("language");
    if (language.empty()) language = "english";
    CurentLanguage = language;

    auto fail = [&](const std::string& why) {
        engine::Log::write("Label '" + object().path() + "' keeps its text: language '" + language +
                           "', key '" + key + "': " + why);
    };
    const std::string resourceName = "InfoData/vestro_" + language + "_ui";
    TextResource resource = TextResources::load(resourceName);
    if (!resource) return fail(resource.error);
    auto file = engine::readJson<PentlangDataJSON>(resource.text);
    if (!file) return fail(resourceName + ": " + file.error);
    const PentlangItemList* ui = file.value.GetItem("ui");
    if (!ui) return fail(resourceName + " has no \"ui\" list");
    std::optional<std::string> value = ui->GetValue(key);
    if (!value) return fail("no such key in " + resourceName);

    textTmpUi = *value;
    const bool rightToLeft = isRightToLeftLanguage(language);
    if (rightToLeft) SetRTL(textTmpUi);
    if (auto* label = object().getComponent<engine::Text>()) {
        label->text = textTmpUi;
        label->rightToLeft = rightToLeft;
    }
}

void ReplaceUI::SetRTL(const std::string& value) {
    if (arabicStyle)
        arabicStyle->fontSize = static_cast<int>(std::floor(engine::screenHeight() * 0.005));
    else
        engine::Log::write("Label '" + object().path() + "': no arabicStyle to size for right-to-left text");
    engine::RtlOptions options;
    options.digits = engine::DigitStyle::FollowScript;
    options.ltrContext = false;
    textTmpUi = rtlConverter().convert(value, options);
}
