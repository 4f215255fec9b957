/*
 * Builds a version label and publishes it to the screen and to the saved settings. Starting only
 * publishes the stored text; SetVersion composes a new one from the current day first.
 */
#include "content/apps_version.h"

#include <cstdio>

namespace {
const char* stageName(AppsVersion::Staging s) {
    switch (s) {
    case AppsVersion::Staging::I:
        return "I";
    case AppsVersion::Staging::II:
        return "II";
    case AppsVersion::Staging::III:
        return "III";
    }
    return "I";
}
} // namespace

void AppsVersion::onStart() {
    publish();
}

void AppsVersion::publish() {
    if (_UIText) _UIText->text = _VersionText;
    engine::Settings::setString("version", _VersionText);
}

std::string AppsVersion::composeVersion(std::time_t day) const {
    std::tm local{};
    localtime_r(&day, &local);
    char date[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the additions; March is 2 and prints as
    // 03.
    std::snprintf(date, sizeof date, "%02d%02d%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return "v." + engine::application().version + "." + std::to_string(_VersionPentlangAPI) + "." +
           std::to_string(_VersionGetFileAPI) + "." + stageName(_Staging) + "_" + date;
}

void AppsVersion::SetVersion() {
    _VersionText = composeVersion(std::time(nullptr));
    publish();
}
