/*
 * Posts a content name to the signed-URL service and raises the address and stamp from the answer
 * to the subscribers. OnLoadToken records a ticket and starts LoadToken, which awaits the reply;
 * answered then closes the ticket and raises the event with answering_ set, which the wrapper
 * around each handler checks through hears. A failed request or an unreadable answer raises
 * nothing, so its requester gets no call and must not wait for one.
 */
#include "content/get_token_url.h"

#include "content/content_names.h"
#include "content/signed_url_answer.h"
#include "engine/web/web_request.h"
#include "platform/deployment.h"

#include <algorithm>

void GetTokenURL::onCreate() {
    getTokenURL = this;
    runtime().onTeardown([] { getTokenURL.reset(); });
}

void GetTokenURL::onDestroy() {
    // Only the published instance clears the reference, so destroying an older one leaves a newer
    // one published.
    if (getTokenURL.get() == this) getTokenURL.reset();
}

void GetTokenURL::addGetURLRunning(const void* owner, GetURLAction action) {
    // The subscribed wrapper asks hears at each raise, so a listener that makes its first request
    // later is filtered from then on without subscribing again.
    GetURLRunning.add(owner, [this, owner, action = std::move(action)](std::string url, std::string stamp) {
        if (hears(owner)) action(url, stamp);
    });
}

void GetTokenURL::removeGetURLRunning(const void* owner) {
    GetURLRunning.remove(owner);
    // The requester mark goes too, so an owner that subscribes again starts as a plain listener
    // until it asks for something.
    std::erase(requesters_, owner);
}

bool GetTokenURL::hears(const void* owner) const {
    // With A and B as requesters and C as a listener, an answer for A reaches A and C; a request
    // made without a requester leaves answering_ null, so its answer reaches C alone.
    bool asked = std::find(requesters_.begin(), requesters_.end(), owner) != requesters_.end();
    return !asked || owner == answering_;
}

void GetTokenURL::OnLoadToken(const std::string& nameFile, const void* requester) {
    // The ticket identifies the request because one requester may have several under way.
    std::uint64_t ticket = nextTicket_++;
    pending_.push_back({ticket, requester});
    if (requester && std::find(requesters_.begin(), requesters_.end(), requester) == requesters_.end())
        requesters_.push_back(requester);
    startTask(LoadToken(nameFile, ticket));
}

std::string GetTokenURL::serviceAddress() const {
    return pathstring.empty() ? engine::deployment().signedUrlService : pathstring;
}

engine::Task GetTokenURL::LoadToken(std::string nameFile, std::uint64_t ticket) {
    logDevice = "android";
    const std::string name = content::lowerCase(nameFile);
    const std::string address = serviceAddress();
    if (address.empty()) {
        engine::Log::write("GetTokenURL: no signed-URL service address is configured (signed_url_service); " +
                           name + " is not requested");
        // No reply will come on this path, so the ticket is closed here; otherwise pendingRequests
        // would go on counting it.
        finish(ticket);
        co_return;
    }
    auto request = engine::WebRequest::postForm(address, {{"key", engine::deployment().accessKey},
                                                          {"app", "Vestro"},
                                                          {"version", "V2"},
                                                          {"device", logDevice},
                                                          {"filepath", name}});
    co_await request;
    answered(ticket, name, request);
}

const void* GetTokenURL::finish(std::uint64_t ticket) {
    const void* requester = nullptr;
    for (const Pending& p : pending_)
        if (p.ticket == ticket) requester = p.requester;
    std::erase_if(pending_, [ticket](const Pending& p) { return p.ticket == ticket; });
    return requester;
}

void GetTokenURL::answered(std::uint64_t ticket, const std::string& name, const engine::WebRequest& request) {
    // Closing the ticket before the early returns below takes failed requests off pending_ as
    // well.
    const void* requester = finish(ticket);
    engine::Log::write(content::hideSignatures(request.text()));
    if (request.isHttpError()) return;
    if (request.failed()) {
        engine::Log::write("GetTokenURL: the request for " + name + " failed: " + request.error());
        return;
    }
    std::string why;
    auto answer = content::readSignedUrlAnswer(request.text(), why);
    if (!answer) {
        engine::Log::write("GetTokenURL: no address for " + name + ": " + why);
        return;
    }
    engine::Log::write(answer->lastModified);
    answering_ = requester;
    GetURLRunning.raise(answer->url, answer->stamp);
    answering_ = nullptr;
}
