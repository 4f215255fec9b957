/*
 * Forwards each static settings call to the store that is current at that moment; no pointer is
 * kept between calls, so a store that is switched or destroyed is noticed by the next one. Writes
 * and removals fetch the store through one helper that logs when there is none. Reads and the
 * presence test ask for it directly and quietly give the fallback or false.
 */
#include "engine/settings/settings.h"

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"

namespace engine {
namespace {

// Writes without a store are refused loudly: silently dropping them would lose data unseen.
SettingsStore* storeFor(std::string_view action) {
    auto* store = SettingsStore::current();
    if (!store) Log::write("Stored settings: no settings store is open; cannot " + std::string(action));
    return store;
}

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

} // namespace

void Settings::setString(std::string_view key, std::string_view value) {
    // The action text is built on each call, even with a store open, because the helper takes it
    // before it looks for the store.
    if (auto* s = storeFor("set " + quoted(key))) s->setString(key, value);
}

void Settings::setInt(std::string_view key, int value) {
    if (auto* s = storeFor("set " + quoted(key))) s->setInt(key, value);
}

void Settings::setFloat(std::string_view key, float value) {
    if (auto* s = storeFor("set " + quoted(key))) s->setFloat(key, value);
}

std::string Settings::getString(std::string_view key, std::string_view fallback) {
    auto* s = SettingsStore::current();
    return s ? s->getString(key, fallback) : std::string(fallback);
}

int Settings::getInt(std::string_view key, int fallback) {
    auto* s = SettingsStore::current();
    return s ? s->getInt(key, fallback) : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) {
    auto* s = SettingsStore::current();
    return s ? s->getFloat(key, fallback) : fallback;
}

bool Settings::has(std::string_view key) {
    auto* s = SettingsStore::current();
    return s && s->has(key);
}

void Settings::remove(std::string_view key) {
    if (auto* s = storeFor("remove " + quoted(key))) s->remove(key);
}

void Settings::removeAll() {
    if (auto* s = storeFor("remove all settings")) s->removeAll();
}

} // namespace engine
