/*
 * Turns a text key into the text a label shows. The stored language picks a JSON resource,
 * storedText finds the key in its "ui" list, and right-to-left languages then pass through one
 * shared converter. ReplaceUI writes the result to its label, while uiText returns it to its
 * caller. No text is cached, so each lookup reads and parses the file again.
 */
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

// Created on first use and kept by the runtime as a service, so later calls get the same object.
engine::RtlConverter& rtlConverter() {
    auto& rt = engine::runtime();
    if (auto* c = rt.service<engine::RtlConverter>()) return *c;
    rt.setService(std::make_shared<engine::RtlConverter>());
    return *rt.service<engine::RtlConverter>();
}

std::string storedLanguage() {
    std::string language = engine::Settings::getString("language");
    return language.empty() ? "english" : language;
}

namespace {
std::optional<std::string> storedText(const std::string& language, const std::string& key, std::string& why) {
    const std::string resourceName = "InfoData/vestro_" + language + "_ui";
    TextResource resource = TextResources::load(resourceName);
    if (!resource) {
        why = resource.error;
        return std::nullopt;
    }
    auto file = engine::readJson<PentlangDataJSON>(resource.text);
    if (!file) {
        why = resourceName + ": " + file.error;
        return std::nullopt;
    }
    const PentlangItemList* ui = file.value.GetItem("ui");
    if (!ui) {
        why = resourceName + " has no \"ui\" list";
        return std::nullopt;
    }
    std::optional<std::string> value = ui->GetValue(key);
    if (!value) why = "no such key in " + resourceName;
    return value;
}

std::string rightToLeft(const std::string& value) {
    engine::RtlOptions options;
    options.digits = engine::DigitStyle::FollowScript;
    options.ltrContext = false;
    return rtlConverter().convert(value, options);
}
} // namespace

std::optional<std::string> uiText(const std::string& language, const std::string& key, std::string& why) {
    std::optional<std::string> value = storedText(language, key, why);
    if (value && isRightToLeftLanguage(language)) value = rightToLeft(*value);
    return value;
}

void ReplaceUI::ReplaceTextComponent() {
    const std::string language = storedLanguage();
    // Set before the lookup, so it changes even when the label then keeps its old text.
    CurentLanguage = language;
    std::string why;
    std::optional<std::string> value = storedText(language, key, why);
    if (!value) {
        engine::Log::write("Label '" + object().path() + "' keeps its text: language '" + language +
                           "', key '" + key + "': " + why);
        return;
    }
    textTmpUi = *value;
    const bool rightToLeft = isRightToLeftLanguage(language);
    // SetRTL replaces textTmpUi with the converted text, so it has to run before the label is
    // filled.
    if (rightToLeft) SetRTL(textTmpUi);
    if (auto* label = object().getComponent<engine::Text>()) {
        label->text = textTmpUi;
        label->rightToLeft = rightToLeft;
    }
}

void ReplaceUI::SetRTL(const std::string& value) {
    // Half a percent of the screen height, rounded down: 1920 pixels give 9.6 and so size 9, and a
    // height under 200 gives 0.
    if (arabicStyle)
        arabicStyle->fontSize = static_cast<int>(std::floor(engine::screenHeight() * 0.005));
    else
        engine::Log::write("Label '" + object().path() + "': no arabicStyle to size for right-to-left text");
    // value may be textTmpUi itself, as in ReplaceTextComponent; the converted text is a separate
    // string before it is assigned.
    textTmpUi = rightToLeft(value);
}
