/*
 * Replaces the leading entries of a drop-down with texts in the stored language. apply edits a
 * copy of the options through uiText and rebuilds the drop-down only if an entry changed.
 */
#include "localization/localized_options.h"

#include "engine/ui/dropdown.h"
#include "localization/replace_ui.h"

void LocalizedOptions::apply() {
    auto* dropdown = getComponent<engine::Dropdown>();
    if (!dropdown) {
        engine::Log::write("LocalizedOptions on '" + object().path() + "': no Dropdown beside it");
        return;
    }
    const std::string language = storedLanguage();
    std::vector<std::string> options = dropdown->options();
    // Stops at the shorter list: with 2 keys and 5 options, entries 0 and 1 are looked up.
    for (std::size_t i = 0; i < keys.size() && i < options.size(); ++i) {
        std::string why;
        if (auto text = uiText(language, keys[i], why))
            options[i] = *text;
        else
            engine::Log::write("Drop-down '" + object().path() + "' keeps entry " + std::to_string(i) +
                               ": language '" + language + "', key '" + keys[i] + "': " + why);
    }
    if (options != dropdown->options()) {
        // Read before the list is emptied and restored without notifying, since the wording
        // changed and not the choice.
        const int chosen = dropdown->value();
        dropdown->clearOptions();
        dropdown->addOptions(options);
        dropdown->setValueWithoutNotify(chosen);
    }
    dropdown->refreshShownValue();
}
