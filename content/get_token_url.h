#pragma once
// GetTokenURL: asks the signed-URL service for a short-lived download address of one content and
// for the stamp of the file's last change. One lives in the main scene, published in getTokenURL.
//
//   token->addGetURLRunning(this, [this](auto& url, auto& stamp) { ... });
//   token->OnLoadToken("Siren_Wagon_Frenzy", this);     // posts "siren_wagon_frenzy"
//
// GetURLRunning(url, stamp) is raised once per successful request. Its two strings do not say which
// request they answer, so a subscriber that names itself as the requester of OnLoadToken is only
// called with the answers to its own requests: two prints asking at once never get each other's
// address. Subscribers that never asked (listeners) get every answer.
//
// The service address is `pathstring` (scene) or, when that is empty, the deployment's signed-URL
// service; the access key always comes from the deployment and is never logged.

#include "engine/web/web_request.h"
#include "platform/engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GetTokenURL : public engine::Component {
  public:
    using GetURLAction = std::function<void(const std::string& url, const std::string& stamp)>;

    /// The instance of the running main scene (false once it is gone).
    static inline engine::Ref<GetTokenURL> getTokenURL;

    /// Subscribes to GetURLRunning; `owner` identifies the subscription (removal and pairing).
    void addGetURLRunning(const void* owner, GetURLAction action);
    /// Removes every subscription of owner (safe from inside its own handler).
    void removeGetURLRunning(const void* owner);
    /// Number of current subscriptions.
    std::size_t subscriberCount() const { return GetURLRunning.count(); }

    /// Starts the request for the content name (sent in lower case) and returns at once. With a
    /// requester, that subscriber hears only the answers to its own requests from then on.
    void OnLoadToken(const std::string& nameFile, const void* requester = nullptr);
    /// Requests still waiting for their answer.
    std::size_t pendingRequests() const { return pending_.size(); }

    void onCreate() override;
    void onDestroy() override;

  private:
    friend struct ContentDescription;

    struct Pending {
        std::uint64_t ticket;
        const void* requester;
    };

    engine::Task LoadToken(std::string nameFile, std::uint64_t ticket);
    /// Forgets the request; returns who asked for it.
    const void* finish(std::uint64_t ticket);
    void answered(std::uint64_t ticket, const std::string& name, const engine::WebRequest& request);
    /// Whether owner's handler hears the answer now being raised.
    bool hears(const void* owner) const;
    std::string serviceAddress() const;

    std::string pathstring; ///< scene: the service address (empty: the deployment's)
    std::string logDevice;  ///< the device label sent with the last request
    engine::Event<std::string, std::string> GetURLRunning;

    std::vector<Pending> pending_;
    std::vector<const void*> requesters_; ///< subscribers that asked for something themselves
    const void* answering_ = nullptr;     ///< requester of the answer being raised
    std::uint64_t nextTicket_ = 1;
};
