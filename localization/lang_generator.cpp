#include "localization/lang_generator.h"

#include "engine/web/web_request.h"
#include "hub/maindata.h"
#include "localization/localized_options.h"
#include "localization/replace_ui.h"
#include "platform/deployment.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
// A probe that never answers must not hold the language back for good.
constexpr double kRequestTimeoutSeconds = 10.0;

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void hide(const engine::Ref<engine::SceneObject>& o) {
    if (o) o->setActive(false);
}

// The hub's screen 8 is the AR view.
bool arViewOpen(const maindata* md) {
    return md && md->menu.size() > 8 && md->menu[8] && md->menu[8]->activeInScene();
}
} // namespace

void LangGenerator::onCreate() {
    runtime().onTeardown([] { skipText.clear(); });
}

void LangGenerator::readStarts() {
    int stored = engine::Settings::getInt("starts");
    if (stored != 0) starts = stored;
}

void LangGenerator::moveMarkerTo(engine::Transform& button, bool resetScale) {
    if (!roudedObj) {
        engine::Log::write("LangGenerator on '" + object().path() + "': no selection marker (roudedObj)");
        return;
    }
    roudedObj->setParent(&button, false);
    roudedObj->setLocalPosition({0, 0, 0});
    if (resetScale) roudedObj->setLocalScale({1, 1, 1});
    roudedObj->object().setName(button.object().name());
}

void LangGenerator::moveMarkerToLanguage(const std::string& language) {
    engine::SceneObject* button = engine::findIncludingInactive(language);
    if (!button) {
        engine::Log::write("LangGenerator: no language button named '" + language + "'");
        return;
    }
    moveMarkerTo(button->transform(), false);
}

void LangGenerator::GetBtnLang() {
    AlihBahasa = engine::Settings::getString("language");
    if (AlihBahasa.size() <= 3) {
        AlihBahasa = "english";
        engine::Settings::setString("language", AlihBahasa);
    }
    if (ParentDummyObjBtn) {
        // Collected first: the marker may sit among the buttons, and moving it changes that list.
        const engine::SceneObject* marker = roudedObj ? &roudedObj->object() : nullptr;
        std::vector<engine::SceneObject*> matches;
        for (int i = 0; i < ParentDummyObjBtn->object().childCount(); ++i) {
            engine::SceneObject* button = ParentDummyObjBtn->object().child(i);
            if (button != marker && button->name() == AlihBahasa) matches.push_back(button);
        }
        for (engine::SceneObject* button : matches)
            moveMarkerTo(button->transform(), true);
    }
    startTask(checkkoneksi(AlihBahasa));
}

void LangGenerator::roundedFunction(engine::Transform* btn) {
    if (!btn || btn->object().childCount() > 0) return;
    moveMarkerTo(*btn, false);
}

void LangGenerator::gantibahasa(std::string) {
    if (!roudedObj) return closed();
    const std::string chosen = roudedObj->object().name();
    if (chosen == AlihBahasa) return closed();
    startTask(checkkoneksi(chosen));
    AlihBahasa = chosen;
}

void LangGenerator::closed() {
    if (roudedObj && roudedObj->object().name() != AlihBahasa) moveMarkerToLanguage(AlihBahasa);
    hide(popup);
}

void LangGenerator::callLanguage(std::string Negara) {
    maindata* md = maindata::find({});
    // The welcome speaks to the main menu: over the camera it would hide the print, so when the
    // answer comes while the AR view is open it waits for a later start.
    if (starts == 0 && !arViewOpen(md)) {
        if (inst) inst->setActive(true);
        starts = 1;
        engine::Settings::setInt("starts", 1);
    }
    engine::Settings::setString("language", Negara);
    if (cnvs) {
        // Each label fills itself when enabled: a quick off and on refreshes it.
        for (ReplaceUI* label : cnvs->object().getComponentsInChildren<ReplaceUI>()) {
            engine::SceneObject& o = label->object();
            o.setActive(false);
            o.setActive(true);
        }
        for (LocalizedOptions* options : cnvs->object().getComponentsInChildren<LocalizedOptions>(true))
            options->apply();
    }
    hide(load);
    if (md) hide(md->offlineStatus2);
    hide(popup);
}

engine::Task LangGenerator::checkkoneksi(std::string bahasa) {
    readStarts();
    auto probe = engine::WebRequest::get(engine::deployment().probeUrl);
    probe.setTimeout(kRequestTimeoutSeconds);
    co_await probe;
    callLanguage(bahasa);
}

engine::Task LangGenerator::checkdefault(std::string) {
    readStarts();
    const engine::Deployment& d = engine::deployment();
    auto answer = engine::WebRequest::get(d.locationUrl + "pentrelip/validip.php?apikey=" + d.locationKey);
    answer.setTimeout(kRequestTimeoutSeconds);
    co_await answer;
    std::string language = "english";
    if (!answer.failed() && answer.text() != "english")
        language = lowerCase(answer.text()).find("turkey") != std::string::npos ? "turki" : "english";
    AlihBahasa = language;
    // The marker may hold a tentative pick even when the language found is the one in force: it goes
    // back to that language's button either way, so the pop-up shows what is applied.
    if (!roudedObj || roudedObj->object().name() != language) moveMarkerToLanguage(language);
    callLanguage(language);
}
