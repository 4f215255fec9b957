#pragma once
// AppsVersion: the interface's version label. Before the first frame it shows its text and stores
// it as the setting "version", which the hub compares on creation to wipe stale caches once after
// an update. SetVersion composes the text for whoever prepares a build.

#include "engine/ui/text.h"
#include "platform/engine.h"

#include <ctime>
#include <string>

class AppsVersion : public engine::Component {
  public:
    /// The server stage a build talks to.
    enum class Staging { I, II, III };

    /// "v." + build version + "." + language-data API + "." + signed-URL API + "." + stage + "_" + ddMMyyyy
    /// of today; shown on the label and stored as "version".
    void SetVersion();
    /// SetVersion's text for a given day (local calendar date of `day`).
    std::string composeVersion(std::time_t day) const;

    const std::string& versionText() const { return _VersionText; }

    void onStart() override;

  private:
    friend struct ContentDescription;
    void publish();

    Staging _Staging = Staging::I;
    int _VersionPentlangAPI = 0;
    int _VersionGetFileAPI = 0;
    std::string _VersionText;
    engine::Ref<engine::Text> _UIText; ///< optional
};

template <> struct engine::EnumNames<AppsVersion::Staging> {
    static std::vector<std::pair<std::string, AppsVersion::Staging>> names() {
        return {{"I", AppsVersion::Staging::I},
                {"II", AppsVersion::Staging::II},
                {"III", AppsVersion::Staging::III}};
    }
};
